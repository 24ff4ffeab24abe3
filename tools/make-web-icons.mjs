// Writes the page's PNG icons from the drawing of icon.svg, on its grid of 16 by 16:
// icon.png (192 pixels, the tab's and the home screen's icon where no SVG is taken) and
// icon-maskable.png (the same drawing inside the circle that every launcher's mask keeps,
// on a background that fills the whole square). Four colours, two bits a pixel: a few
// hundred bytes each. Run it after a change to icon.svg's drawing:
//   node tools/make-web-icons.mjs platform/web/page
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

// icon.svg's rectangles: left, top, width, height, colour (an index of PALETTE).
const PALETTE = [[0x00, 0x00, 0xaa], [0xff, 0xff, 0xff], [0x55, 0xff, 0xff]];
const DRAWING = [[2, 4, 5, 1, 1], [9, 4, 4, 1, 1], [2, 8, 5, 1, 1], [9, 8, 2, 1, 1],
  [11, 8, 2, 1, 1], [9, 11, 5, 2, 2]];
const GRID = 16;

function Crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function Chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const framed = Buffer.alloc(body.length + 8);
  framed.writeUInt32BE(data.length, 0);
  body.copy(framed, 4);
  framed.writeUInt32BE(Crc32(body), body.length + 4);
  return framed;
}

// The drawing at `scale` pixels a unit, `margin` units of background around it.
function Icon(scale, margin) {
  const side = (GRID + 2 * margin) * scale;
  const rowBytes = Math.ceil(side / 4);
  const raw = Buffer.alloc((rowBytes + 1) * side);  // each row: filter 0, then the pixels
  for (const [left, top, width, height, colour] of DRAWING) {
    for (let y = (top + margin) * scale; y < (top + margin + height) * scale; ++y) {
      for (let x = (left + margin) * scale; x < (left + margin + width) * scale; ++x) {
        raw[y * (rowBytes + 1) + 1 + (x >> 2)] |= colour << (6 - 2 * (x & 3));
      }
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([2, 3, 0, 0, 0], 8);  // two bits a pixel, a palette
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    Chunk('IHDR', header), Chunk('PLTE', Buffer.from(PALETTE.flat())),
    Chunk('IDAT', deflateSync(raw, { level: 9 })), Chunk('IEND', Buffer.alloc(0))]);
}

const folder = process.argv[2] || '.';
writeFileSync(join(folder, 'icon.png'), Icon(12, 0));
// 3 units of margin on each side: the drawing's farthest corner lies within 0.4 of the side
// from the centre, the circle a maskable icon keeps.
writeFileSync(join(folder, 'icon-maskable.png'), Icon(24, 3));
