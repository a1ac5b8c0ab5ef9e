// Drives the viewer page in headless Chromium against a running service.
//
//   node viewer.js session <base-url> <rdp-host:port> <user> <password> <marker-path> <out-dir>
//   node viewer.js unreachable <base-url> <rdp-host:port>
//
// Prints one JSON line with what it saw; exits non-zero on failure.
'use strict';

const { chromium } = require('playwright-core');
const path = require('node:path');

const launchArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

async function withBrowser(fn) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: launchArgs });
  try {
    return await fn(browser);
  } finally {
    await browser.close();
  }
}

function viewerURL(base, host, user, password, width, height) {
  const q = new URLSearchParams({ host, user, password, width: String(width), height: String(height) });
  return `${base}/?${q}`;
}

// Share of canvas pixels that are not black: the remote desktop has been drawn.
async function paintedShare(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let painted = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) painted++;
    return painted / (d.length / 4);
  });
}

async function waitFor(check, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 250));
  }
}

async function session([base, host, user, password, marker, outDir]) {
  return withBrowser(async (browser) => {
    const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    const consoleLines = [];
    page.on('console', (m) => consoleLines.push(m.text()));
    await page.goto(viewerURL(base, host, user, password, 1024, 768));
    const title = await page.title();
    await waitFor(async () => (await paintedShare(page)) > 0.01, 90000, 'the remote desktop to be drawn');
    // Focus the terminal, then type a command that writes the marker file.
    await page.mouse.move(300, 200);
    await page.mouse.click(300, 200);
    await page.waitForTimeout(500);
    await page.keyboard.type('echo e2e ');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Period'); // '>' on a US layout
    await page.keyboard.up('Shift');
    await page.keyboard.type(` ${marker}`);
    await page.keyboard.press('Enter');
    await page.mouse.move(500, 400);
    await page.mouse.wheel(0, 120);
    await page.waitForTimeout(1500);
    const shot = path.join(outDir, 'viewer.png');
    await page.screenshot({ path: shot });
    const painted = await paintedShare(page);
    await page.close({ runBeforeUnload: true });
    return { title, painted, screenshot: shot, console: consoleLines.slice(0, 20) };
  });
}

async function unreachable([base, host]) {
  return withBrowser(async (browser) => {
    // Browsers let a page close only windows that a script opened, so the
    // viewer is opened the way a launcher page would: with window.open.
    const context = await browser.newContext();
    const opener = await context.newPage();
    // Listen before the popup exists, so that an early alert is not missed.
    const seen = new Promise((resolve) => context.once('page', (page) => {
      const closed = new Promise((r) => page.once('close', () => r(true)));
      page.once('dialog', async (d) => {
        const text = d.message();
        await d.accept();
        resolve({ text, closed });
      });
    }));
    await opener.evaluate((url) => window.open(url), viewerURL(base, host, 'nobody', 'x', 800, 600));
    const { text: message, closed } = await seen;
    const windowClosed = await Promise.race([closed, new Promise((r) => setTimeout(() => r(false), 10000))]);
    return { message, windowClosed };
  });
}

const [mode, ...args] = process.argv.slice(2);
const run = mode === 'session' ? session : mode === 'unreachable' ? unreachable : null;
if (!run) {
  console.error('usage: viewer.js session|unreachable ...');
  process.exit(2);
}
run(args).then(
  (result) => console.log(JSON.stringify(result)),
  (err) => {
    console.error(err && err.stack ? err.stack : String(err));
    process.exit(1);
  },
);
