# The usual profile file, which most cases start from with "profile from usual": 70 bytes, each
# the low byte of its offset, but for the settings: Mission 5 (stored as 4), Nukes 3,
# Shield Level 1, Gun Power Up 10, Speed Up 5, Rapid Fire 19, Spread Shot 2, Mega Laser Parts 1.
profile file size=70 fill=ramp
poke 29=04 41=03 43=01 45=0A 47=05 49=13 51=02 65=01
