'use strict';
// Loads the viewer's plain scripts into one vm context, as the page's <script> elements
// share one global scope, with just enough of a browser around them to drive and observe.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const WEB = path.resolve(__dirname, '../../../web');
const PAGE_ORIGIN = 'http://127.0.0.1:61414';

function indexHtml() {
  return fs.readFileSync(path.join(WEB, 'index.html'), 'utf8');
}

// The scripts in the order index.html loads them.
function pageScripts() {
  return [...indexHtml().matchAll(/<script src="([^"]+)"><\/script>/g)].map((m) => m[1]);
}

function inlineScript() {
  return indexHtml().match(/<script>([\s\S]*?)<\/script>/)[1];
}

class FakeEventTarget {
  constructor() {
    this.listeners = new Map();
  }

  addEventListener(type, handler) {
    if (!this.listeners.has(type)) this.listeners.set(type, []);
    const list = this.listeners.get(type);
    if (!list.includes(handler)) list.push(handler);
  }

  removeEventListener(type, handler) {
    const list = this.listeners.get(type) || [];
    const at = list.indexOf(handler);
    if (at >= 0) list.splice(at, 1);
  }

  listenerCount(type) {
    return (this.listeners.get(type) || []).length;
  }

  dispatch(type, event = {}) {
    for (const handler of [...(this.listeners.get(type) || [])]) handler(event);
    return event;
  }
}

class FakeContext2D {
  constructor(canvas) {
    this.canvas = canvas;
    this.puts = [];
    this.clears = [];
  }

  createImageData(width, height) {
    return { width, height, data: new Uint8ClampedArray(width * height * 4) };
  }

  putImageData(image, x, y) {
    this.puts.push({ image, x, y });
  }

  clearRect(x, y, width, height) {
    this.clears.push([x, y, width, height]);
  }
}

class FakeCanvas extends FakeEventTarget {
  constructor(document, id, width, height) {
    super();
    this.ownerDocument = document;
    this.id = id;
    this.width = width;
    this.height = height;
    this.className = '';
    this.rect = { left: 0, top: 0 };
    this.context = new FakeContext2D(this);
    this.dataURLRequests = [];
  }

  getContext(kind) {
    return kind === '2d' ? this.context : null;
  }

  getBoundingClientRect() {
    return { ...this.rect };
  }

  toDataURL(type, quality) {
    this.dataURLRequests.push([type, quality]);
    return `data:image/webp;base64,UklGRg${this.dataURLRequests.length}`;
  }
}

class FakeStyle {
  constructor(document) {
    this.document = document;
    this.textContent = '';
  }

  remove() {
    const children = this.document.head.children;
    const at = children.indexOf(this);
    if (at >= 0) children.splice(at, 1);
  }
}

class FakeDocument {
  constructor(window) {
    this.defaultView = window;
    this.title = '远程桌面';
    this.head = { children: [], appendChild: (child) => this.head.children.push(child) };
    this.currentScript = null;
    this.elements = {
      canvas: new FakeCanvas(this, 'canvas', 1920, 1080),
      'pointer-cache': new FakeCanvas(this, 'pointer-cache', 300, 150),
    };
  }

  getElementById(id) {
    return this.elements[id] || null;
  }

  createElement(tag) {
    if (tag !== 'style') throw new Error('unexpected element ' + tag);
    return new FakeStyle(this);
  }
}

class FakeWebSocket extends FakeEventTarget {
  constructor(url, protocols) {
    super();
    this.url = url;
    this.protocols = protocols;
    this.binaryType = 'blob';
    this.sent = [];
    this.closeCode = null;
    FakeWebSocket.opened.push(this);
  }

  send(data) {
    this.sent.push(Array.from(new Uint8Array(data)));
  }

  close(code) {
    this.closeCode = code;
  }
}

class RecordingConsole {
  constructor() {
    this.lines = [];
    for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
      this[level] = (...args) => this.lines.push({ level, args });
    }
  }

  // The first argument of every line: the texts the page writes.
  texts() {
    return this.lines.map((line) => String(line.args[0]));
  }
}

// A browser event: records whether the page suppressed its default action.
function browserEvent(fields) {
  return {
    ...fields,
    defaultPrevented: false,
    preventDefault() {
      this.defaultPrevented = true;
    },
  };
}

// fetch that never answers: the decoder module simply stays unloaded.
const pendingFetch = () => new Promise(() => {});

function loadPage({ search = '', fetch = pendingFetch, scripts = pageScripts() } = {}) {
  FakeWebSocket.opened = [];
  const window = new FakeEventTarget();
  const document = new FakeDocument(window);
  const recorder = new RecordingConsole();
  const alerts = [];
  const sandbox = {
    console: recorder,
    document,
    location: { hostname: '127.0.0.1', port: '61414', search },
    alert: (text) => alerts.push(text),
    close: () => { window.closed = true; },
    addEventListener: window.addEventListener.bind(window),
    removeEventListener: window.removeEventListener.bind(window),
    scrollX: 0,
    scrollY: 0,
    fetch,
    WebSocket: FakeWebSocket,
    URL,
    URLSearchParams,
    TextDecoder,
  };
  const context = vm.createContext(sandbox);
  // The page's window is the global object itself.
  vm.runInContext('var window = this;', context);
  window.closed = false;
  document.defaultView = context;

  for (const src of scripts) {
    document.currentScript = { src: `${PAGE_ORIGIN}/${src}` };
    vm.runInContext(fs.readFileSync(path.join(WEB, src), 'utf8'), context, { filename: src });
  }
  document.currentScript = null;

  return {
    context,
    window,
    document,
    console: recorder,
    alerts,
    canvas: document.elements.canvas,
    pointerCanvas: document.elements['pointer-cache'],
    sockets: FakeWebSocket.opened,
    run: (code) => vm.runInContext(code, context),
    startPage: () => vm.runInContext(inlineScript(), context, { filename: 'index.html' }),
  };
}

// A page whose Client has opened its WebSocket and seen the open event.
function connectedPage(options = {}) {
  const page = loadPage({ search: '?host=10.0.0.5:3389&user=u&password=p&width=1280&height=720', ...options });
  page.startPage();
  const client = page.run('client');
  page.sockets[0].dispatch('open', {});
  return { ...page, client, socket: page.sockets[0] };
}

module.exports = { WEB, PAGE_ORIGIN, loadPage, connectedPage, pageScripts, browserEvent, FakeWebSocket };
