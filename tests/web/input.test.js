'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./support/page');

const page = loadPage({ scripts: ['js/binary.js', 'js/input/header.js', 'js/input/keymap.js', 'js/input/keyboard.js', 'js/input/mouse.js'] });
const KeyMap = page.run('KeyMap');
const KeyboardEventKeyDown = page.run('KeyboardEventKeyDown');
const KeyboardEventKeyUp = page.run('KeyboardEventKeyUp');
const MouseMoveEvent = page.run('MouseMoveEvent');
const MouseDownEvent = page.run('MouseDownEvent');
const MouseUpEvent = page.run('MouseUpEvent');
const MouseWheelEvent = page.run('MouseWheelEvent');
const { mouseButtonMap, elementOffset } = page.context;

const bytes = (buffer) => Array.from(new Uint8Array(buffer));

test('key map holds the 90 keys with set 1 make codes and its exceptions', () => {
  assert.equal(Object.keys(KeyMap).length, 90);
  const cases = {
    Escape: 0x01, Digit1: 0x02, Digit0: 0x0B, Backspace: 0x0E, Tab: 0x0F, KeyQ: 0x10, KeyP: 0x19,
    Enter: 0x1C, ControlLeft: 0x1D, KeyA: 0x1E, Backquote: 0x29, ShiftLeft: 0x2A, Backslash: 0x2B,
    KeyZ: 0x2C, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39,
    CapsLock: 0x3A, F1: 0x3B, F10: 0x44, NumLock: 0x45, Numpad7: 0x47, NumpadDecimal: 0x53,
    F11: 0x57, F12: 0x58,
    // the exceptions: Scroll Lock's code, and the arrows as their keypad twins
    Pause: 0x46, PrintScreen: 0x46, ArrowUp: 0x48, ArrowLeft: 0x4B, ArrowRight: 0x4D, ArrowDown: 0x50,
  };
  for (const [code, scanCode] of Object.entries(cases)) assert.equal(KeyMap[code], scanCode, code);
});

test('key down and up are the event header and the scan code', () => {
  assert.deepEqual(bytes(new KeyboardEventKeyDown('KeyA').serialize()), [0x00, 0x1E]);
  assert.deepEqual(bytes(new KeyboardEventKeyUp('KeyA').serialize()), [0x01, 0x1E]);
  assert.deepEqual(bytes(new KeyboardEventKeyDown('ArrowUp').serialize()), [0x00, 0x48]);
});

test('keys outside the map have no scan code', () => {
  const unmapped = ['ControlRight', 'AltRight', 'MetaLeft', 'MetaRight', 'Insert', 'Delete', 'Home', 'End',
    'PageUp', 'PageDown', 'ScrollLock', 'NumpadEnter', 'NumpadDivide', 'ContextMenu', '', 'toString', 'constructor'];
  for (const code of unmapped) {
    assert.equal(new KeyboardEventKeyDown(code).keyCode, undefined, code);
    assert.equal(new KeyboardEventKeyUp(code).keyCode, undefined, code);
  }
});

test('mouse events carry their pointer flags and 16-bit positions', () => {
  const cases = [
    ['move', new MouseMoveEvent(10, 20), 0x0800],
    ['main down', new MouseDownEvent(10, 20, 1), 0x9000],
    ['secondary down', new MouseDownEvent(10, 20, 2), 0xA000],
    ['other down', new MouseDownEvent(10, 20, 0), 0x8000],
    ['main up', new MouseUpEvent(10, 20, 1), 0x1000],
    ['secondary up', new MouseUpEvent(10, 20, 2), 0x2000],
    ['other up', new MouseUpEvent(10, 20, 0), 0x0800],
    ['wheel down', new MouseWheelEvent(10, 20, 188, true, false), 0x03BC],
    ['wheel up', new MouseWheelEvent(10, 20, 188, false, false), 0x02BC],
    ['wheel right', new MouseWheelEvent(10, 20, 75, true, true), 0x054B],
    ['wheel left', new MouseWheelEvent(10, 20, 75, false, true), 0x044B],
    ['wheel step of 256 sets the negative bit through the mask', new MouseWheelEvent(10, 20, 256, false, false), 0x0300],
    ['wheel step beyond the mask', new MouseWheelEvent(10, 20, 600, false, false), 0x0200 | (600 & 0x1FF)],
  ];
  for (const [name, event, flags] of cases) {
    assert.equal(event.pointerFlags, flags, name);
    assert.deepEqual(bytes(event.serialize()), [0x20, flags & 0xFF, flags >> 8, 10, 0, 20, 0], name);
  }
});

test('left click at (10, 20) is the documented bytes', () => {
  assert.deepEqual(bytes(new MouseDownEvent(10, 20, 1).serialize()), [0x20, 0x00, 0x90, 0x0A, 0x00, 0x14, 0x00]);
  assert.deepEqual(bytes(new MouseUpEvent(10, 20, 1).serialize()), [0x20, 0x00, 0x10, 0x0A, 0x00, 0x14, 0x00]);
});

test('negative and large positions wrap to 16 bits', () => {
  const event = new MouseMoveEvent(-1, 65536 + 5);
  assert.deepEqual(bytes(event.serialize()).slice(3), [0xFF, 0xFF, 0x05, 0x00]);
});

test('browser buttons map to main 1, secondary 2, others 0', () => {
  assert.deepEqual([0, 1, 2, 3, 4].map(mouseButtonMap), [1, 0, 2, 0, 0]);
});

test('element offset is in page coordinates', () => {
  const view = { scrollX: 30, scrollY: 100 };
  const element = { ownerDocument: { defaultView: view }, getBoundingClientRect: () => ({ left: 5, top: -60 }) };
  assert.deepEqual({ ...elementOffset(element) }, { top: 40, left: 35 });
});
