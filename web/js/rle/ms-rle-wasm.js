// Loads the bitmap decoder module that sits beside this script and offers it to the page
// as `Module`. The entries exist only once the module is instantiated; the page needs them
// first for a compressed rectangle, long after the connection sequence has begun.
var Module = (function () {
  'use strict';
  const wasmURL = new URL('ms-rle-wasm.wasm', document.currentScript.src);
  const ENOSYS = 52;
  const api = {};
  let memory = null;
  let heapU8 = null;
  let heap8 = null;

  // The decoder makes no system calls; anything libc links in is answered "not supported".
  function stubImports(compiled) {
    const imports = {};
    for (const { module: name, name: entry, kind } of WebAssembly.Module.imports(compiled)) {
      if (kind !== 'function') continue;
      imports[name] = imports[name] || {};
      imports[name][entry] = () => ENOSYS;
    }
    return imports;
  }

  // Growing the memory replaces its buffer, so the views are taken anew when it has changed.
  function refreshViews() {
    if (heapU8 === null || heapU8.buffer !== memory.buffer) {
      heapU8 = new Uint8Array(memory.buffer);
      heap8 = new Int8Array(memory.buffer);
    }
  }

  function expose(exports) {
    memory = exports.memory;
    exports._initialize();
    api._malloc = exports.malloc;
    api._free = exports.free;
    api.ccall = (name, returnType, argTypes, args) => exports[name](...(args || []));
    Object.defineProperty(api, 'HEAPU8', { get() { refreshViews(); return heapU8; } });
    Object.defineProperty(api, 'HEAP8', { get() { refreshViews(); return heap8; } });
  }

  api.ready = fetch(wasmURL, { credentials: 'same-origin' })
    .then((response) => {
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      return response.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes))
    .then((compiled) => WebAssembly.instantiate(compiled, stubImports(compiled)))
    .then((instance) => expose(instance.exports))
    .catch((reason) => console.error('failed to asynchronously prepare wasm: ' + reason));
  return api;
})();
