'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, pageScripts } = require('./support/page');

test('index.html loads the scripts in order', () => {
  assert.deepEqual(pageScripts(), [
    'js/binary.js', 'js/rle/ms-rle-wasm.js', 'js/update/header.js', 'js/update/bitmap.js', 'js/update/pointer.js',
    'js/input/header.js', 'js/input/keymap.js', 'js/input/keyboard.js', 'js/input/mouse.js', 'js/client.js', 'js/color.js',
  ]);
});

test('the page opens the bridge with its own query, sizes the canvas and titles the tab', () => {
  const page = loadPage({ search: '?host=10.0.0.5:3389&user=u&password=p&width=1280&height=720' });
  page.startPage();
  assert.equal(page.sockets.length, 1);
  assert.equal(page.sockets[0].url,
    'ws://127.0.0.1:61414/rdp/connect?host=10.0.0.5%3A3389&user=u&password=p&width=1280&height=720');
  assert.equal(page.sockets[0].protocols, undefined, 'no subprotocol');
  assert.equal(page.canvas.width, '1280');
  assert.equal(page.canvas.height, '720');
  assert.equal(page.document.title, '远程桌面 - 10.0.0.5:3389');
  assert.equal(page.run('client.websocketURL'), 'ws://127.0.0.1:61414/rdp/connect');
});

test('a missing parameter is carried as null', () => {
  const page = loadPage({ search: '?host=h&user=u&width=1&height=2' });
  page.startPage();
  assert.equal(page.sockets[0].url, 'ws://127.0.0.1:61414/rdp/connect?host=h&user=u&password=null&width=1&height=2');
});

test('parameters are encoded in the bridge URL', () => {
  const page = loadPage({ search: '?host=h&user=' + encodeURIComponent('域\\管理员') + '&password=' + encodeURIComponent('a&b=c d') + '&width=1&height=2' });
  page.startPage();
  const url = new URL(page.sockets[0].url);
  assert.equal(url.searchParams.get('user'), '域\\管理员');
  assert.equal(url.searchParams.get('password'), 'a&b=c d');
});

test('an empty or missing host opens no WebSocket', () => {
  for (const [search, title] of [['?host=&width=1&height=1', '远程桌面 - '], ['?width=1&height=1', '远程桌面 - null']]) {
    const page = loadPage({ search });
    page.startPage();
    assert.deepEqual(page.alerts, ['错误的连接信息'], search);
    assert.equal(page.sockets.length, 0, search);
    assert.equal(page.document.title, title, search);
  }
});

test('a text message from the bridge is shown and closes the window', () => {
  const page = loadPage({ search: '?host=h&user=u&password=p&width=1&height=1' });
  page.startPage();
  const socket = page.sockets[0];
  socket.dispatch('open', {});
  socket.dispatch('message', { data: JSON.stringify({ status: false, code: 500, msg: '无法建立连接，因为目标计算机主动拒绝了它', error_msg: 'dial tcp' }) });
  assert.deepEqual(page.alerts, ['无法建立连接，因为目标计算机主动拒绝了它']);
  assert.equal(page.window.closed, true);
});

test('a WebSocket error is written to the console', () => {
  const page = loadPage({ search: '?host=h&user=u&password=p&width=1&height=1' });
  page.startPage();
  const event = { type: 'error' };
  page.sockets[0].dispatch('error', event);
  assert.deepEqual(page.console.lines.at(-1).args, ['error:', event]);
});

test('leaving the page closes the WebSocket with 1000', () => {
  const page = loadPage({ search: '?host=h&user=u&password=p&width=1&height=1' });
  page.startPage();
  page.sockets[0].dispatch('open', {});
  page.window.dispatch('beforeunload', {});
  assert.equal(page.sockets[0].closeCode, 1000);
  assert.equal(page.run('client.connected'), false);
  assert.equal(page.window.listenerCount('keydown'), 0);
});
