'use strict';
// Valid interleaved RLE bitmap streams that cover a bitmap exactly, from a seeded
// generator, with a mix of orders like the one servers send for desktop content: runs
// copied from the row above, solid areas, text as foreground/background bitmasks, and
// short stretches of literal pixels. Every length form (in the header, in an extra byte,
// in two bytes) occurs.

// xorshift32: the same streams on every run.
function seededRandom(seed) {
  let state = seed >>> 0 || 1;
  return (n) => {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state % n;
  };
}

const MEGA = { bg: 0xF0, fg: 0xF1, fgbg: 0xF2, colorRun: 0xF3, colorImage: 0xF4, setFg: 0xF6, setFgbg: 0xF7, dither: 0xF8 };

function pixel(value) {
  return [value & 0xFF, (value >> 8) & 0xFF];
}

function megaLength(kind, n) {
  return [MEGA[kind], n & 0xFF, n >> 8];
}

// Regular orders keep lengths below 32 in the header and up to 287 in one extra byte.
function regular(code, kind, n) {
  if (n < 32) return [(code << 5) | n];
  if (n - 32 < 256) return [code << 5, n - 32];
  return megaLength(kind, n);
}

// Lite orders keep lengths below 16 in the header and up to 271 in one extra byte.
function lite(code, kind, n) {
  if (n < 16) return [(code << 4) | n];
  if (n - 16 < 256) return [code << 4, n - 16];
  return megaLength(kind, n);
}

// Bitmask images count whole bytes of mask in the header, or pixels less one in a byte.
function image(header, fieldMax, kind, n) {
  if (n % 8 === 0 && n / 8 < fieldMax) return [header | (n / 8)];
  if (n <= 256) return [header, n - 1];
  return megaLength(kind, n);
}

function masks(random, n) {
  return Array.from({ length: Math.ceil(n / 8) }, () => random(256));
}

function randomColor(random) {
  return random(0x10000);
}

// Each order: [weight, longest run, (random, n) => bytes, pixels per unit of n].
const ORDERS = [
  [30, 300, (r, n) => (r(8) ? regular(0, 'bg', n) : megaLength('bg', n)), 1],
  [8, 40, (r, n) => regular(1, 'fg', n), 1],
  [15, 600, (r, n) => [...regular(3, 'colorRun', n), ...pixel(randomColor(r))], 1],
  [20, 24, (r, n) => [...regular(4, 'colorImage', n), ...Array.from({ length: n }, () => pixel(randomColor(r))).flat()], 1],
  [12, 64, (r, n) => [...image(0x40, 32, 'fgbg', n), ...masks(r, n)], 1],
  [3, 40, (r, n) => [...lite(0xC, 'setFg', n), ...pixel(randomColor(r))], 1],
  [4, 48, (r, n) => [...image(0xD0, 16, 'setFgbg', n), ...pixel(randomColor(r)), ...masks(r, n)], 1],
  [1, 20, (r, n) => [...lite(0xE, 'dither', n), ...pixel(randomColor(r)), ...pixel(randomColor(r))], 2],
  [2, 1, (r) => [r(2) ? 0xF9 : 0xFA], 8],
  [2, 1, (r) => [r(2) ? 0xFD : 0xFE], 1],
];
const TOTAL_WEIGHT = ORDERS.reduce((sum, [weight]) => sum + weight, 0);

function pickOrder(random) {
  let pick = random(TOTAL_WEIGHT);
  for (const order of ORDERS) {
    pick -= order[0];
    if (pick < 0) return order;
  }
  return ORDERS[0];
}

// One stream that decodes to exactly width × height pixels.
function rleStream(random, width, height) {
  const bytes = [];
  let remaining = width * height;
  while (remaining > 0) {
    const [, longest, encode, perUnit] = pickOrder(random);
    const most = Math.floor(remaining / perUnit);
    if (most === 0) continue;
    // special bitmask orders have a fixed length of one unit
    const n = longest === 1 ? 1 : 1 + random(Math.min(longest, most));
    bytes.push(...encode(random, n));
    remaining -= n * perUnit;
  }
  return Uint8Array.from(bytes);
}

function rleStreams(seed, count, sizes) {
  const random = seededRandom(seed);
  return Array.from({ length: count }, () => {
    const [width, height] = sizes[random(sizes.length)];
    return { width, height, stream: rleStream(random, width, height) };
  });
}

module.exports = { seededRandom, rleStream, rleStreams };
