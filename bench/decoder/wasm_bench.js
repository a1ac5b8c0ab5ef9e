'use strict';
// Decoding speed of the WebAssembly module, loaded through the page's loader, in MB/s of
// decoded pixels: the bare decoder call, and the page's whole path per rectangle
// (reserve, copy in, decode, copy out, release).
const fs = require('node:fs');
const { loadPage } = require('../../tests/web/support/page');
const { readStreamRecords } = require('./streams');

const ROUNDS = 7;
const ROUND_SECONDS = 0.4;

// The machine is shared: the best of several short rounds is the decoder's own speed.
function measure(streams, decodeOne) {
  let best = 0;
  for (let round = 0; round < ROUNDS; round++) {
    let bytes = 0;
    let elapsed = 0;
    const start = process.hrtime.bigint();
    while (elapsed < ROUND_SECONDS) {
      for (const s of streams) {
        if (!decodeOne(s)) throw new Error('a stream does not decode');
        bytes += s.outputSize;
      }
      elapsed = Number(process.hrtime.bigint() - start) / 1e9;
    }
    best = Math.max(best, bytes / elapsed);
  }
  return best / 1e6;
}

async function main() {
  const [wasmPath, streamsPath] = process.argv.slice(2);
  const fetch = async () => ({ ok: true, arrayBuffer: async () => new Uint8Array(fs.readFileSync(wasmPath)).buffer });
  const page = loadPage({ scripts: ['js/rle/ms-rle-wasm.js', 'js/update/bitmap.js'], fetch });
  await page.run('Module.ready');
  const Module = page.run('Module');
  const rleDecode = page.context.rleDecode;
  const streams = readStreamRecords(fs.readFileSync(streamsPath));

  const largest = Math.max(...streams.map((s) => Math.max(s.stream.length, s.outputSize)));
  const input = Module._malloc(largest);
  const output = Module._malloc(largest);
  const types = ['number', 'number', 'number', 'number', 'number'];
  const bare = measure(streams, (s) => {
    Module.HEAPU8.set(s.stream, input);
    return Module.ccall('RleDecompress', 'number', types, [input, s.stream.length, output, s.outputSize, s.rowDelta]);
  });
  console.log(`wasm decode: ${bare.toFixed(1)} MB/s`);

  const pagePath = measure(streams, (s) => rleDecode(s.stream, s.rowDelta / 2, s.outputSize / s.rowDelta) !== null);
  console.log(`wasm page path: ${pagePath.toFixed(1)} MB/s`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
