// A loader as the page's are written, with what the served copy must keep as it is.
'use strict';
(() => {
  const TEXT = 'a , b = c ; ( d )';  // a text keeps its spaces
  const pattern = /[ ,]+ = /g;
  const sum = left + +right;
  const difference = left - -right;
  let count = 0;
  count++ + 1;
  if (count > 1 && sum !== difference) {
    Show(`${TEXT} : ${count}`);
  } else {
    Show(TEXT.replace(pattern, ' ') +
      'more');
  }
  return first
    .then((value) => value ? [value, 1] : null);
})();
