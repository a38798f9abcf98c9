// A page of the browser game in Debian's headless chromium, driven as a player would: taps by
// object name (window.coilrush.tap), real mouse clicks and touches where an object is shown, and
// the state as the scenario dump gives it (window.coilrush.dump()).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.COILRUSH_CHROMIUM || '/usr/bin/chromium';

// A browser with a profile of its own, so that its storage starts empty (or is kept on purpose
// between pages of the same browser).
async function openBrowser() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'coilrush-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // Whole matches are waited for in one call: no protocol timeout shorter than the tests' own.
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir, protocolTimeout: 1800000 });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

class GamePage {
  constructor(page, name) {
    this.page = page;
    this.name = name;
    this.log = [];
    page.on('console', message => this.log.push(message.text()));
    page.on('pageerror', error => this.log.push('page error: ' + error.message));
  }

  // Opens `url` at a phone's viewport and waits for the menu's first painted frame.
  static async open(browser, url, { width = 390, height = 844, scale = 3, touch = true, name = 'page' } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: touch, hasTouch: touch });
    const game = new GamePage(page, name);
    await page.goto(url);
    await game.waitForFirstFrame();
    return game;
  }

  async waitForFirstFrame() {
    await this.page.waitForFunction(() => window.coilrush && window.coilrush.stats().painted > 0,
      { polling: 20, timeout: 30000 });
  }

  dump() { return this.page.evaluate(() => window.coilrush.dump()); }
  stats() { return this.page.evaluate(() => window.coilrush.stats()); }

  // Taps an active object by name, as `coilrush-headless run` does, and returns once a frame
  // has taken the tap; fails when the object is not showing.
  async tap(name) {
    const frames = await this.page.evaluate(n => window.coilrush.tap(n) ? window.coilrush.stats().frames : -1, name);
    if (frames < 0) throw new Error(`${this.name}: no active object named ${name}`);
    await this.afterFrame(frames);
  }

  async type(name, text) {
    const frames = await this.page.evaluate((n, t) => window.coilrush.type(n, t) ? window.coilrush.stats().frames : -1,
      name, text);
    if (frames < 0) throw new Error(`${this.name}: no active input field named ${name}`);
    await this.afterFrame(frames);
  }

  async afterFrame(frames) {
    await this.page.waitForFunction(f => window.coilrush.stats().frames > f, { polling: 'raf', timeout: 10000 }, frames);
  }

  async where(name) {
    const at = await this.page.evaluate(n => window.coilrush.where(n), name);
    if (!at) throw new Error(`${this.name}: no active object named ${name}`);
    return at;
  }

  // A real click or touch on the page where the object is shown.
  async click(name) {
    const at = await this.where(name);
    await this.page.mouse.click(at.x, at.y);
  }

  async touch(name) {
    const at = await this.where(name);
    await this.page.touchscreen.tap(at.x, at.y);
  }

  // Waits until `predicate(dump)` holds; `predicate` runs in the page (give it as a function of d).
  async until(predicate, what, timeout = 30000) {
    try {
      await this.page.waitForFunction(`(() => { const d = window.coilrush.dump(); return (${predicate})(d); })()`,
        { polling: 50, timeout });
    } catch (error) {
      const d = await this.dump().catch(() => null);
      const stats = await this.stats().catch(() => null);
      throw new Error(`${this.name}: ${what} did not happen within ${timeout} ms (scene ${d && d.scene}, ` +
        `menu ${JSON.stringify(d && d.menu)}, lobby ${JSON.stringify(d && d.lobby)}); ` +
        `loop ${JSON.stringify(stats)}; last log lines: ${this.log.slice(-8).join(' | ')}`);
    }
  }

  // Rolls on every turn this page's players have (their die's countdown shows) until the
  // results show; `seats` are the seats this page plays (null: the seat named "You").
  async playUntilResults(seats = null, timeout = 300000) {
    await this.page.waitForFunction((mine) => {
      const d = window.coilrush.dump();
      if (d.scene !== 'MainScene') return false;
      if (d.results && d.results.shown) return true;
      const own = mine || d.seats.map((seat, i) => (seat.name === 'You' ? i : -1)).filter(i => i >= 0);
      for (const seat of own) {
        if (d.dice[seat] && d.dice[seat].diceCounter && !d.isRolling) window.coilrush.tap('DiceButton_' + seat);
      }
      return false;
    }, { polling: 50, timeout }, seats);
  }

  async screenshot() { return this.page.screenshot({ type: 'png' }); }
}

module.exports = { openBrowser, GamePage };
