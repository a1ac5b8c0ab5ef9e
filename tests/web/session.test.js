'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { connectedPage, browserEvent } = require('./support/page');
const { u16, pixelBytes, message, update, bitmapData, bitmapUpdate, newPointer } = require('./support/updates');

const pixel = (image, x, y) => Array.from(image.data.slice((y * image.width + x) * 4, (y * image.width + x) * 4 + 4));

test('key presses go out as scan codes and suppress the browser action', () => {
  const page = connectedPage();
  const down = page.window.dispatch('keydown', browserEvent({ code: 'KeyA' }));
  page.window.dispatch('keyup', browserEvent({ code: 'KeyA' }));
  page.window.dispatch('keydown', browserEvent({ code: 'ArrowUp', repeat: true }));
  page.window.dispatch('keydown', browserEvent({ code: 'ArrowUp', repeat: true }));
  assert.deepEqual(page.socket.sent, [[0x00, 0x1E], [0x01, 0x1E], [0x00, 0x48], [0x00, 0x48]]);
  assert.equal(down.defaultPrevented, true);
});

test('unmapped keys are logged, not sent, and still suppressed', () => {
  const page = connectedPage();
  const del = page.window.dispatch('keydown', browserEvent({ code: 'Delete' }));
  const up = page.window.dispatch('keyup', browserEvent({ code: 'MetaLeft' }));
  assert.deepEqual(page.socket.sent, []);
  assert.equal(del.defaultPrevented, true);
  assert.deepEqual(page.console.lines.map((l) => l.args), [['undefined key down:', del], ['undefined key up:', up]]);
});

function click(page, button, x, y) {
  const at = { pageX: x, pageY: y, button };
  page.canvas.dispatch('mousedown', browserEvent(at));
  if (button === 2) page.canvas.dispatch('contextmenu', browserEvent(at));
  page.canvas.dispatch('mouseup', browserEvent(at));
}

const flagsOf = (sent) => sent.map((m) => m[1] | (m[2] << 8));

test('clicks send the documented flags and positions', () => {
  const page = connectedPage();
  click(page, 0, 10, 20);
  assert.deepEqual(page.socket.sent, [[0x20, 0x00, 0x90, 0x0A, 0x00, 0x14, 0x00], [0x20, 0x00, 0x10, 0x0A, 0x00, 0x14, 0x00]]);

  const middle = connectedPage();
  click(middle, 1, 10, 20);
  assert.deepEqual(flagsOf(middle.socket.sent), [0x8000, 0x0800]);

  const right = connectedPage();
  click(right, 2, 10, 20);
  assert.deepEqual(flagsOf(right.socket.sent), [0xA000, 0x2000, 0x2000]);
});

test('the context menu is suppressed', () => {
  const page = connectedPage();
  const menu = page.canvas.dispatch('contextmenu', browserEvent({ pageX: 1, pageY: 1, button: 2 }));
  assert.equal(menu.defaultPrevented, true);
});

test('positions stay relative to the canvas with the page scrolled or the canvas moved', () => {
  const page = connectedPage();
  page.canvas.rect = { left: 50, top: -70 }; // moved right, page scrolled down by 100 from top 30
  page.context.scrollX = 0;
  page.context.scrollY = 100;
  const move = page.canvas.dispatch('mousemove', browserEvent({ pageX: 60, pageY: 50, clientX: 60, clientY: -50 }));
  assert.deepEqual(page.socket.sent, [[0x20, 0x00, 0x08, 10, 0, 20, 0]]);
  assert.equal(move.defaultPrevented, true);
});

test('wheel notches send magnitude, direction and axis', () => {
  const cases = [
    ['down 100', { deltaX: 0, deltaY: 100 }, 0x03BC],
    ['up 100', { deltaX: 0, deltaY: -100 }, 0x02BC],
    ['right 40', { deltaX: 40, deltaY: 3 }, 0x054B],
    ['left 40', { deltaX: -40, deltaY: 0 }, 0x044B],
    ['equal deltas count as vertical', { deltaX: 8, deltaY: -8 }, 0x0200 | 15],
  ];
  for (const [name, deltas, flags] of cases) {
    const page = connectedPage();
    const wheel = page.canvas.dispatch('wheel', browserEvent({ ...deltas, pageX: 3, pageY: 4 }));
    assert.deepEqual(page.socket.sent, [[0x20, flags & 0xFF, flags >> 8, 3, 0, 4, 0]], name);
    assert.equal(wheel.defaultPrevented, true, name);
  }
});

test('after the WebSocket closes, input no longer reaches the page and the screen is blank', () => {
  const page = connectedPage();
  page.socket.dispatch('message', { data: message(update(0x5)) });
  page.socket.dispatch('message', { data: message(update(0xB, newPointer({ xorBpp: 32, cacheIndex: 1, xor: new Array(4096).fill(0) }))) });
  assert.equal(page.document.head.children.length, 1);
  page.socket.dispatch('close', {});
  const key = page.window.dispatch('keydown', browserEvent({ code: 'KeyA' }));
  page.canvas.dispatch('mousemove', browserEvent({ pageX: 1, pageY: 1 }));
  assert.deepEqual(page.socket.sent, []);
  assert.equal(key.defaultPrevented, false);
  for (const type of ['mousemove', 'mousedown', 'mouseup', 'contextmenu', 'wheel']) assert.equal(page.canvas.listenerCount(type), 0, type);
  assert.equal(page.canvas.className, '');
  assert.equal(page.document.head.children.length, 0);
  assert.deepEqual(page.canvas.context.clears, [[0, 0, '1280', '720']]);
  // and later updates are not drawn
  page.socket.dispatch('message', { data: message(update(0x5)) });
  assert.equal(page.canvas.className, '');
});

const redBlue = bitmapData({ left: 7, top: 9, width: 4, height: 2, stream: pixelBytes([0xF800, 0xF800, 0xF800, 0xF800, 0x001F, 0x001F, 0x001F, 0x001F]) });

test('an uncompressed rectangle is flipped, converted and put at its destination', () => {
  const page = connectedPage();
  page.client.handleMessage(message(bitmapUpdate([redBlue])));
  const [put] = page.canvas.context.puts;
  assert.deepEqual([put.x, put.y, put.image.width, put.image.height], [7, 9, 4, 2]);
  for (let x = 0; x < 4; x++) {
    assert.deepEqual(pixel(put.image, x, 0), [0, 0, 255, 255]);
    assert.deepEqual(pixel(put.image, x, 1), [255, 0, 0, 255]);
  }
});

test('only the first update of a message is handled', () => {
  const page = connectedPage();
  page.client.handleMessage(message([...bitmapUpdate([redBlue]), ...bitmapUpdate([redBlue]), ...update(0x5)]));
  assert.equal(page.canvas.context.puts.length, 1);
  assert.equal(page.canvas.className, '');
});

test('every rectangle of an update is drawn, none when there are none', () => {
  const page = connectedPage();
  page.client.handleMessage(message(bitmapUpdate([redBlue, bitmapData({ left: 1, top: 2, width: 1, height: 1, stream: pixelBytes([0x07E0]) })])));
  assert.deepEqual(page.canvas.context.puts.map((p) => [p.x, p.y]), [[7, 9], [1, 2]]);
  page.client.handleMessage(message(bitmapUpdate([])));
  assert.equal(page.canvas.context.puts.length, 2);
});

test('a truncated rectangle stops the message after the ones before it are drawn', () => {
  const page = connectedPage();
  const bytes = bitmapUpdate([redBlue, redBlue]);
  assert.throws(() => page.client.handleMessage(message(bytes.slice(0, bytes.length - 3))), (e) => e.name === 'RangeError');
  assert.equal(page.canvas.context.puts.length, 1);
});

test('rectangles with too few pixels or no area are skipped', () => {
  const page = connectedPage();
  page.client.handleMessage(message(bitmapUpdate([
    bitmapData({ width: 4, height: 2, stream: pixelBytes([1, 2, 3]) }),
    bitmapData({ width: 0, height: 2, stream: [] }),
  ])));
  assert.equal(page.canvas.context.puts.length, 0);
});

test('updates other than bitmaps and pointers are ignored or reported', () => {
  const page = connectedPage();
  page.client.handleMessage(message(update(0x3)));
  assert.deepEqual(page.console.lines, []);
  for (const code of [0x0, 0x2, 0x4, 0x7, 0xD]) page.client.handleMessage(message(update(code)));
  assert.deepEqual(page.console.lines.map((l) => l.args), [0x0, 0x2, 0x4, 0x7, 0xD].map((c) => ['unknown update:', c]));
});

test('a compressed update is dropped', () => {
  const page = connectedPage();
  // compression bits 2, a flags byte, then the size
  page.client.handleMessage(message([0x80 | 0x1, 0x20, ...u16(0)]));
  assert.deepEqual(page.console.texts(), ['compressing is not supported']);
  assert.equal(page.canvas.context.puts.length, 0);
});

test('pointer updates set the canvas cursor class', () => {
  const page = connectedPage();
  const cases = [
    [update(0x5), 'pointer-cache-null'],
    [update(0x6), 'pointer-cache-default'],
    [update(0xA, u16(7)), 'pointer-cache-7'],
  ];
  for (const [bytes, className] of cases) {
    page.client.handleMessage(message(bytes));
    assert.equal(page.canvas.className, className);
  }
  for (const [code, text] of [[0x8, 'ptr position is unsupported'], [0x9, 'ptr color is unsupported'], [0xC, 'unknown cursor:']]) {
    page.client.handleMessage(message(update(code, [0, 0, 0, 0])));
    assert.equal(page.console.texts().at(-1), text);
  }
  assert.deepEqual(page.console.lines.at(-1).args, ['unknown cursor:', 0xC]);
  assert.equal(page.canvas.className, 'pointer-cache-7');
});

const arrow = (cacheIndex, x = 0, y = 0) => message(update(0xB, newPointer({ xorBpp: 1, cacheIndex, x, y, and: new Array(128).fill(0xFF), xor: new Array(128).fill(0) })));

test('a new pointer becomes a cursor rule of its own, replaced when its index is sent again', () => {
  const page = connectedPage();
  page.client.handleMessage(arrow(3, 4, 5));
  page.client.handleMessage(arrow(3, 6, 7));
  page.client.handleMessage(arrow(4));
  const styles = page.document.head.children;
  assert.equal(styles.length, 2);
  assert.equal(styles[0].textContent, '.pointer-cache-3 { cursor: url("data:image/webp;base64,UklGRg2") 6 7, auto; }');
  assert.equal(page.canvas.className, 'pointer-cache-4');
  assert.deepEqual(page.pointerCanvas.dataURLRequests[0], ['image/webp', 1]);
  const put = page.pointerCanvas.context.puts[0];
  assert.deepEqual([put.x, put.y, put.image.width, put.image.height], [0, 0, 32, 32]);
  assert.equal(page.client.pointerCache[3], styles[0]);
});

test('a pointer that cannot be rendered leaves the cursor as it was', () => {
  const page = connectedPage();
  page.client.handleMessage(message(update(0x6)));
  page.client.handleMessage(message(update(0xB, newPointer({ xorBpp: 32, width: 48, height: 48, xor: new Array(48 * 48 * 4).fill(0) }))));
  assert.equal(page.canvas.className, 'pointer-cache-default');
  assert.equal(page.document.head.children.length, 0);
  assert.deepEqual(page.console.lines.at(-1).args, ['unsupported pointer size:', 48, 48]);
});
