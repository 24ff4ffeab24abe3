# Runs in cpack after the files are staged and before they are packed: what Debian asks of
# a package's /usr/share beyond what cmake --install gives. The manual page is compressed,
# and the package's changelog is added, both with gzip -9n (no name or time stamp inside).
# Nothing for the other generators (a .tar.gz of the installed tree).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${staged}/share/doc/${CPACK_PACKAGE_NAME})

function(bmedit_gzip file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

bmedit_gzip(${staged}/share/man/man1/bmedit.1)

execute_process(COMMAND date -u -R -d "${CPACK_BMEDIT_RELEASE_DATE} 00:00:00"
                OUTPUT_VARIABLE BMEDIT_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "date cannot read the release date ${CPACK_BMEDIT_RELEASE_DATE}")
endif()
# With the modes Debian wants, whatever the checkout's files have.
configure_file(${CPACK_BMEDIT_CHANGELOG_TEMPLATE} ${doc}/changelog @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
bmedit_gzip(${doc}/changelog)
