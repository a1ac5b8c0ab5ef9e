'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./support/page');

const page = loadPage({ scripts: ['js/color.js'] });
const { buf2RGBA, rgb2rgba, flipV } = page.context;

function pixelBytes(pixels) {
  return new Uint8Array(pixels.flatMap((p) => [p & 0xFF, p >> 8]));
}

test('buf2RGBA widens 5-6-5 channels by repeating their top bits', () => {
  const cases = [
    [0xF800, [255, 0, 0, 255]],
    [0x07E0, [0, 255, 0, 255]],
    [0x001F, [0, 0, 255, 255]],
    [0x8410, [132, 130, 132, 255]],
    [0xFFFF, [255, 255, 255, 255]],
    [0x0000, [0, 0, 0, 255]],
    [0x0821, [8, 4, 8, 255]],
  ];
  for (const [pixel, want] of cases) {
    const out = new Uint8ClampedArray(8);
    buf2RGBA(pixelBytes([0, pixel]), 2, out, 4);
    assert.deepEqual(Array.from(out.slice(4)), want, pixel.toString(16));
  }
});

test('rgb2rgba converts byte count / 2 pixels in order', () => {
  const out = new Uint8ClampedArray(12).fill(7);
  rgb2rgba(pixelBytes([0xF800, 0x001F, 0x07E0]), 4, out);
  assert.deepEqual(Array.from(out), [255, 0, 0, 255, 0, 0, 255, 255, 7, 7, 7, 7]);
});

test('flipV swaps rows top to bottom', () => {
  const cases = [
    ['even height', 2, 2, [1, 2, 3, 4], [3, 4, 1, 2]],
    ['odd height keeps the middle row', 1, 3, [1, 2, 3], [3, 2, 1]],
    ['one row', 3, 1, [1, 2, 3], [1, 2, 3]],
    ['four rows', 1, 4, [1, 2, 3, 4], [4, 3, 2, 1]],
  ];
  for (const [name, width, height, pixels, want] of cases) {
    const bytes = pixelBytes(pixels);
    flipV(bytes, width, height);
    assert.deepEqual(Array.from(bytes), Array.from(pixelBytes(want)), name);
  }
});
