'use strict';
// The built decoder module, loaded through the page's own loader, against the same C
// source built natively.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { loadPage, connectedPage, PAGE_ORIGIN } = require('./support/page');
const { u16, message, bitmapData, bitmapUpdate } = require('./support/updates');
const { seededRandom, rleStreams } = require('./support/rle_streams');

const BUILD = path.resolve(__dirname, '../../build-web');
const WASM = process.env.RLE_WASM || path.join(BUILD, 'web/ms-rle-wasm.wasm');
const NATIVE = process.env.RLE_DECODE_NATIVE || path.join(BUILD, 'tests/web/rle_decode_cli');
const MiB = 1024 * 1024;

function wasmFetch(requests = []) {
  return async (url, options) => {
    requests.push([String(url), options]);
    return { ok: true, status: 200, statusText: 'OK', arrayBuffer: async () => new Uint8Array(fs.readFileSync(WASM)).buffer };
  };
}

async function loadedModule(requests) {
  const page = loadPage({ scripts: ['js/rle/ms-rle-wasm.js', 'js/binary.js', 'js/color.js', 'js/update/bitmap.js'], fetch: wasmFetch(requests) });
  await page.run('Module.ready');
  return page;
}

function hex(text) {
  return Uint8Array.from((text.match(/[0-9a-f]{2}/gi) || []).map((b) => parseInt(b, 16)));
}

test('the loader fetches the module beside its script with same-origin credentials', async () => {
  const requests = [];
  const page = await loadedModule(requests);
  assert.deepEqual(requests.map(([url, options]) => [url, options.credentials]), [[`${PAGE_ORIGIN}/js/rle/ms-rle-wasm.wasm`, 'same-origin']]);
  assert.equal(typeof page.run('Module.ccall'), 'function');
  assert.deepEqual(page.console.lines, []);
});

test('memory starts at 16 MiB and the views follow its growth', async () => {
  const page = await loadedModule();
  const Module = page.run('Module');
  assert.equal(Module.HEAPU8.length, 16 * MiB);
  const big = Module._malloc(64 * MiB);
  assert.ok(big > 0);
  assert.ok(Module.HEAPU8.length >= big + 64 * MiB);
  assert.equal(Module.HEAP8.buffer, Module.HEAPU8.buffer);
  Module.HEAPU8[big + 64 * MiB - 1] = 0xFF;
  assert.equal(Module.HEAP8[big + 64 * MiB - 1], -1);
  Module._free(big);
});

test('the page decodes known streams through the module', async () => {
  const page = await loadedModule();
  const rleDecode = page.context.rleDecode;
  const cases = [
    ['a background run on the first row', '04', 4, 1, [0, 0, 0, 0, 0, 0, 0, 0]],
    ['a colour run', '62 CD AB', 2, 1, [0xCD, 0xAB, 0xCD, 0xAB]],
    ['a colour image, then a run copying the row above', '82 01 00 02 00 02', 2, 2, [1, 0, 2, 0, 1, 0, 2, 0]],
    ['special orders', 'FD FE', 2, 1, [0xFF, 0xFF, 0, 0]],
  ];
  for (const [name, stream, width, height, want] of cases) {
    assert.deepEqual(Array.from(rleDecode(hex(stream), width, height)), want, name);
  }
  for (const [name, stream, width, height] of [['overrun', '05', 4, 1], ['cut colour image', '82 01 00 02', 2, 1], ['unknown order', 'FF', 4, 1]]) {
    assert.equal(rleDecode(hex(stream), width, height), null, name);
  }
});

test('an overrun leaves the memory after the output untouched', async () => {
  const page = await loadedModule();
  const Module = page.run('Module');
  const input = Module._malloc(1);
  const output = Module._malloc(8 + 64);
  Module.HEAPU8.fill(0xEE, output, output + 72);
  Module.HEAPU8[input] = 0x05;
  assert.equal(Module.ccall('RleDecompress', 'number', ['number', 'number', 'number', 'number', 'number'], [input, 1, output, 8, 8]), 0);
  assert.ok(Module.HEAPU8.slice(output + 8, output + 72).every((b) => b === 0xEE));
  Module._free(input);
  Module._free(output);
});

// Valid streams, and the same cut short or with one byte changed, so that both outcomes
// are compared.
function comparisonStreams() {
  const random = seededRandom(7);
  const valid = rleStreams(11, 150, [[64, 64], [32, 8], [7, 3], [1, 1], [200, 2]]);
  const cut = valid.map(({ stream, width, height }) => ({ stream: stream.slice(0, random(stream.length)), width, height }));
  const changed = valid.map(({ stream, width, height }) => {
    const copy = stream.slice();
    copy[random(copy.length)] = random(256);
    return { stream: copy, width, height };
  });
  return [...valid, ...cut, ...changed];
}

function decodeNatively(cases) {
  const records = cases.map(({ stream, width, height }) => {
    const header = Buffer.alloc(12);
    header.writeUInt32LE(stream.length, 0);
    header.writeUInt32LE(width * height * 2, 4);
    header.writeUInt32LE(width * 2, 8);
    return Buffer.concat([header, Buffer.from(stream)]);
  });
  const run = spawnSync(NATIVE, { input: Buffer.concat(records), maxBuffer: 64 * MiB });
  assert.equal(run.status, 0, String(run.stderr));
  const results = [];
  let at = 0;
  for (const { width, height } of cases) {
    const size = width * height * 2;
    results.push(run.stdout[at] === 1 ? Array.from(run.stdout.subarray(at + 1, at + 1 + size)) : null);
    at += 1 + size;
  }
  return results;
}

test('the module decodes exactly as the native build', async () => {
  const page = await loadedModule();
  const cases = comparisonStreams();
  const native = decodeNatively(cases);
  assert.ok(native.slice(0, 150).every((output) => output !== null), 'every valid stream decodes');
  let decoded = 0;
  cases.forEach(({ stream, width, height }, i) => {
    const wasm = page.context.rleDecode(stream, width, height);
    assert.deepEqual(wasm === null ? null : Array.from(wasm), native[i], `stream ${i}`);
    if (wasm !== null) decoded++;
  });
  assert.ok(decoded < cases.length - 100, `failures compared too (${decoded} of ${cases.length} decoded)`);
});

test('a module that cannot be fetched is reported and stays unusable', async () => {
  const page = loadPage({ scripts: ['js/rle/ms-rle-wasm.js'], fetch: async () => ({ ok: false, status: 404, statusText: 'Not Found' }) });
  await page.run('Module.ready');
  assert.deepEqual(page.console.texts(), ['failed to asynchronously prepare wasm: Error: 404 Not Found']);
  assert.equal(page.run('typeof Module._malloc'), 'undefined');
});

test('compressed rectangles are decoded, flipped and drawn; bad ones are reported', async () => {
  const page = connectedPage({ fetch: wasmFetch() });
  await page.run('Module.ready');
  const Module = page.run('Module');
  let reserved = 0;
  const malloc = Module._malloc;
  const free = Module._free;
  Module._malloc = (size) => { reserved++; return malloc(size); };
  Module._free = (address) => { reserved--; free(address); };

  // bottom row: colour run of red; top row: background run copying it, then white
  const stream = [0x62, ...u16(0xF800), 0x01, 0xFD];
  page.client.handleMessage(message(bitmapUpdate([
    bitmapData({ left: 2, top: 3, width: 2, height: 2, flags: 0x0001, header: [0, 0, 0, 0, 0, 0, 0, 0], stream }),
    bitmapData({ width: 2, height: 2, flags: 0x0401, stream }),
    bitmapData({ width: 2, height: 2, flags: 0x0401, stream: [0xFF] }),
  ])));
  const puts = page.canvas.context.puts;
  assert.equal(puts.length, 2);
  assert.deepEqual([puts[0].x, puts[0].y], [2, 3]);
  for (const { image } of puts) {
    assert.deepEqual(Array.from(image.data), [255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255]);
  }
  assert.equal(page.console.texts().at(-1), 'bad decompress:');
  assert.equal(reserved, 0, 'every buffer released');
});
