#!/usr/bin/env node
// The browser game's tests: the page as served by `coilrush-server --web`, in Debian's headless
// chromium, played as a player would. Prints the page's figures (first-load bytes, time to the
// menu's first frame, CPU per busy match frame, CPU of the still menu); no timed assertions.
//
//   node tests/browser/run_tests.js --server build/coilrush-server --headless build/coilrush-headless --web build-web
'use strict';

const assert = require('assert');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { openBrowser, GamePage } = require('./game_page');
const { compareWithShot } = require('./compare_pictures');

function parseArgs(argv) {
  const args = { server: 'build/coilrush-server', headless: 'build/coilrush-headless', web: 'build-web', only: null };
  for (let i = 2; i < argv.length; ++i) {
    const key = argv[i].replace(/^--/, '');
    if (key === 'help') {
      console.log('usage: run_tests.js [--server BIN] [--headless BIN] [--web DIR] [--only NAME]');
      process.exit(0);
    }
    if (!(key in args) || i + 1 >= argv.length) throw new Error(`unknown or incomplete option ${argv[i]}`);
    args[key] = argv[++i];
  }
  return args;
}

// coilrush-server --web on a free loopback port, with a document file of its own.
async function startServer(binary, webDir, scratch) {
  const child = spawn(binary, ['--web', webDir, '--address', '127.0.0.1', '--port', '0',
    '--documents', path.join(scratch, 'documents.db')], { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  child.stderr.on('data', chunk => lines.push(String(chunk)));
  const url = await new Promise((resolve, reject) => {
    const reader = readline.createInterface({ input: child.stdout });
    reader.on('line', line => {
      lines.push(line);
      const found = /web page at (http:\/\/\S+)/.exec(line);
      if (found) resolve(found[1]);
    });
    child.on('exit', code => reject(new Error(`coilrush-server exited (${code}): ${lines.join('\n')}`)));
  });
  return { url, stop: () => child.kill('SIGTERM') };
}

const figures = [];
function figure(name, value, unit, goal) {
  figures.push({ name, value, unit, goal });
}

// ---- the tests ----

// A new guest's welcome reward (the page's server gave the time): collected, by a click or a tap.
async function collectWelcome(game, click = false) {
  await game.until(d => d.menu.home && d.rewards.welcomePanel, 'the welcome reward');
  if (click) {
    await game.click('WelcomeRewardPanelCollectButton');
  } else {
    await game.tap('WelcomeRewardPanelCollectButton');
  }
  await game.until(d => !d.rewards.welcomePanel && d.currency.coins > 0, 'the welcome coins');
}

// The page at a phone's size and pixel ratio: what the first load costs, a sharp canvas, a
// still menu that paints nothing, a guest made with a touch and a click, and the profile kept
// over a reload and a closed tab.
async function loadAndKeepTheProfile(ctx) {
  const { browser, close } = await openBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Performance.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', event => { bytes += event.encodedDataLength; });
    const game = new GamePage(page, 'phone');
    await page.goto(ctx.url);
    await game.waitForFirstFrame();
    const firstFrameMs = await page.evaluate(() => performance.now());
    figure('first load, bytes over the wire (gzip)', bytes, 'bytes', '<= 8 MB');
    figure('navigation to the menu\'s first frame, loopback', Math.round(firstFrameMs), 'ms', '<= 2000 ms');

    // Sharp: the canvas has the viewport's CSS size times the device pixel ratio.
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, ratio: devicePixelRatio };
    });
    assert.deepStrictEqual([canvas.w, canvas.h], [canvas.cssW * canvas.ratio, canvas.cssH * canvas.ratio],
      `canvas ${JSON.stringify(canvas)}`);

    // A menu standing still paints nothing and stops asking for frames.
    await game.until(d => d.menu && d.menu.login, 'the login screen');
    await page.waitForFunction(() => window.coilrush.stats().sleeping, { polling: 50, timeout: 10000 });
    const before = await game.stats();
    const cpuBefore = await cdp.send('Performance.getMetrics');
    await page.evaluate(() => new Promise(done => setTimeout(done, 2000)));  // a measured stretch, not a wait for the game
    const after = await game.stats();
    const cpuAfter = await cdp.send('Performance.getMetrics');
    figure('still menu: frames painted in 2 s', after.painted - before.painted, 'frames', '0');
    figure('still menu: page CPU in 2 s', Math.round((taskSeconds(cpuAfter) - taskSeconds(cpuBefore)) * 1000), 'ms',
      'no frames painted');
    assert.strictEqual(after.painted, before.painted, 'the still menu painted frames');

    await game.touch('GuestButton');
    await collectWelcome(game, true);
    const made = await game.dump();
    await expectProfileKept(browser, game, made);
  } finally {
    await close();
  }
}

function taskSeconds(metrics) { return metrics.metrics.find(m => m.name === 'TaskDuration').value; }

// The same guest and coins after a reload, and in a new tab once this one is closed.
async function expectProfileKept(browser, game, made) {
  const want = [made.profile.guestName, made.currency.coins];
  await game.page.reload();
  await game.waitForFirstFrame();
  await game.until(d => d.menu && d.menu.home, 'the home screen after a reload');
  let seen = await game.dump();
  assert.deepStrictEqual([seen.profile.guestName, seen.currency.coins], want, 'after a reload');
  await game.page.close();
  const tab = await GamePage.open(browser, game.page.url(), { name: 'new tab' });
  await tab.until(d => d.menu && d.menu.home, 'the home screen in a new tab');
  seen = await tab.dump();
  assert.deepStrictEqual([seen.profile.guestName, seen.currency.coins], want, 'in a new tab');
}

// An offline two-player match with a fixed seed, from the menu to the results, by taps on the
// die; the coins after the prize are still there after a reload.
async function offlineMatchToResults(ctx) {
  const { browser, close } = await openBrowser();
  try {
    const game = await GamePage.open(browser, ctx.url + '?seed=7', { scale: 1, name: 'offline' });
    const cdp = await game.page.createCDPSession();
    await cdp.send('Performance.enable');
    await game.tap('GuestButton');
    await collectWelcome(game);
    await game.tap('OfflineModeButton');
    await game.until(d => d.menu.popup === 'play' && d.menu.isOffline, 'the offline popup');
    await game.tap('PlayersCount2Button');
    await game.tap('StartButton');
    await game.until(d => d.scene === 'MainScene' && d.activePlayers.length === 2, 'the offline match');
    const before = await game.stats();
    const cpuBefore = await cdp.send('Performance.getMetrics');
    await game.playUntilResults([0, 1], 600000);  // both players of this phone; a match takes minutes
    const after = await game.stats();
    const cpuAfter = await cdp.send('Performance.getMetrics');
    figure('busy match at 390x844, ratio 1: page CPU per frame',
      +((taskSeconds(cpuAfter) - taskSeconds(cpuBefore)) * 1000 / (after.frames - before.frames)).toFixed(2), 'ms',
      '<= 4 ms');
    const finished = await game.dump();
    assert.ok(finished.isGameOver, 'the match is over');
    assert.strictEqual(finished.results.rows.length, 2);
    await game.tap('HomeButton');
    await game.until(d => d.scene === 'MainMenu' && d.menu.home, 'the home screen after the match');
    await expectProfileKept(browser, game, await game.dump());
  } finally {
    await close();
  }
}

// The seeded first match frame at two phone sizes: the whole board and the panels show, as the
// desktop's `coilrush-headless shot` of the same taps draws them.
async function firstMatchFrameAtPhoneSizes(ctx) {
  const script = path.join(ctx.scratch, 'first_frame.scn');
  fs.writeFileSync(script, [
    'start seed=11', 'clock set 2026-12-25T12:00:00Z', 'tap GuestButton', 'until rewards.welcomePanel == true within=5',
    'tap WelcomeRewardPanelCollectButton', 'tap OfflineModeButton', 'tap PlayersCount2Button',
    'tap StartButton', 'until scene MainScene within=10', 'until powerups.panelShown == true within=5', 'frames 1',
    ''].join('\n'));
  for (const [width, height] of [[390, 844], [360, 640]]) {
    const { browser, close } = await openBrowser();
    try {
      const game = await GamePage.open(browser, ctx.url + '?seed=11', { width, height, scale: 1, name: `${width}x${height}` });
      await game.tap('GuestButton');
      await collectWelcome(game);
      await game.tap('OfflineModeButton');
      await game.tap('PlayersCount2Button');
      await game.tap('StartButton');
      await game.until(d => d.scene === 'MainScene' && d.powerups && d.powerups.panelShown, 'the match\'s first turn');
      const picture = await game.screenshot();
      fs.writeFileSync(path.join(ctx.scratch, `browser_${width}x${height}.png`), picture);
      // The desktop draws the scene's 9:16 at the size it fills in this viewport.
      const scale = Math.min(width / 540, height / 960);
      const shot = path.join(ctx.scratch, `desktop_${width}x${height}.png`);
      execFileSync(ctx.headless, ['shot', script, '--out', shot, '--width', String(Math.round(540 * scale)),
        '--height', String(Math.round(960 * scale))], { stdio: 'pipe' });
      const verdict = await compareWithShot(browser, picture, fs.readFileSync(shot));
      figure(`first match frame ${width}x${height}: pixels off the desktop shot`, +(verdict.differing * 100).toFixed(2),
        '%', 'within tolerance');
      assert.ok(verdict.matches, `${width}x${height}: ${JSON.stringify(verdict)}`);
    } finally {
      await close();
    }
  }
}

// Two pages search "1 VS 1" on the same board and bet, meet in one room through the server and
// play the whole match; after every turn both show the same squares.
async function onlineOneVersusOne(ctx) {
  const a = await openBrowser();
  const b = await openBrowser();
  try {
    const pages = [await GamePage.open(a.browser, ctx.url + '?seed=21', { name: 'first' }),
      await GamePage.open(b.browser, ctx.url + '?seed=22', { name: 'second' })];
    for (const game of pages) {
      await game.tap('GuestButton');
      await collectWelcome(game);
      await game.until(d => d.lobby.connected, 'the connection to the server');
    }
    for (const game of pages) {
      await game.tap('TwoPlayerModeButton');
      await game.until(d => d.menu.popup === 'play', 'the 1 VS 1 popup');
    }
    for (const game of pages) await game.tap('StartButton');
    for (const game of pages) {
      await game.until(d => d.scene === 'MainScene' && d.activePlayers.length === 2, 'the online match', 60000);
    }
    // Each page keeps the squares once every piece has come to rest after each change of turn
    // (a slide or a walk of the other phone's piece may still play out when the turn changes),
    // and at the results.
    for (const game of pages) {
      await game.page.evaluate(() => {
        const seen = window.coilrushSquares = [];
        let turn = null;
        let pending = false;
        const watch = () => {
          const d = window.coilrush.dump();
          const done = d.results && d.results.shown;
          if (d.scene === 'MainScene') {
            if (d.whosTurn !== turn) {
              turn = d.whosTurn;
              pending = true;
            }
            const squares = JSON.stringify(d.pieces.map(p => p.square));
            if (pending && d.pieces.every(p => !p.isMoveAllow)) {
              seen.push(squares);
              pending = false;
            } else if (done && seen[seen.length - 1] !== squares) {
              // The results show the last rest again, unless the last turn's change came with them.
              seen.push(squares);
            }
          }
          if (!done) setTimeout(watch, 20);
        };
        watch();
      });
    }
    await Promise.all(pages.map(game => game.playUntilResults(null, 600000)));
    const [first, second] = await Promise.all(pages.map(game => game.dump()));
    const names = d => d.seats.filter(s => s.shown).map(s => s.name).sort();
    assert.notDeepStrictEqual(names(first), ['Bot'], 'two people, no bots');
    assert.deepStrictEqual(first.playerRanking, second.playerRanking, 'the ranking');
    const histories = await Promise.all(pages.map(game => game.page.evaluate(() => window.coilrushSquares)));
    // The pieces are ordered by player on both phones: every resting position agrees.
    assert.deepStrictEqual(histories[0], histories[1], 'the squares after every turn');
    figure('online 1 VS 1: resting positions compared', histories[0].length, 'positions', 'all equal');
  } finally {
    await a.close();
    await b.close();
  }
}

// A private room made on one page and joined by its code on another; the host starts with two.
async function privateRoomByCode(ctx) {
  const a = await openBrowser();
  const b = await openBrowser();
  try {
    const host = await GamePage.open(a.browser, ctx.url, { name: 'host' });
    const friend = await GamePage.open(b.browser, ctx.url, { name: 'friend' });
    for (const game of [host, friend]) {
      await game.tap('GuestButton');
      await collectWelcome(game);
      await game.until(d => d.lobby.connected, 'the connection to the server');
    }
    await host.tap('PrivateModeButton');
    await host.tap('CreateTabButton');
    await host.tap('CreateNextButton');
    await host.until(d => d.menu.popup === 'private-create-setup', 'the room setup');
    await host.tap('PrivateStartButton');
    await host.until(d => d.lobby.shown && d.lobby.inRoom && d.lobby.roomCode.length === 4, 'the room code');
    const code = (await host.dump()).lobby.roomCode;

    await friend.tap('PrivateModeButton');
    await friend.until(d => d.menu.popup === 'private-join', 'the join tab');
    await friend.type('RoomCodeInput', code);
    await friend.tap('JoinNextButton');
    await friend.until(d => d.menu.popup === 'powerups' || d.lobby.inRoom, 'the code accepted');
    if ((await friend.dump()).menu.popup === 'powerups') await friend.tap('PowerupStartButton');
    // A full room waits for the joiner's word on the host's stake.
    await friend.until(d => d.lobby.inRoom, 'the friend in the room');
    await friend.page.waitForFunction(() => window.coilrush.where('LobbyReadyButton') !== null,
      { polling: 50, timeout: 30000 });
    await friend.click('LobbyReadyButton');
    await host.until(d => d.scene === 'MainScene' || (d.lobby.inRoom && d.lobby.roomPlayers === 2),
      'the friend in the host\'s room');
    // A room of two starts once full; a bigger one waits for the host's Start.
    if ((await host.dump()).lobby?.startShown) await host.tap('LobbyStartButton');
    for (const game of [host, friend]) {
      await game.until(d => d.scene === 'MainScene' && d.activePlayers.length === 2, 'the private match', 60000);
    }
    const [h, f] = await Promise.all([host.dump(), friend.dump()]);
    assert.strictEqual(h.lobby, null);
    assert.deepStrictEqual(h.pieces.map(p => p.square), f.pieces.map(p => p.square));
  } finally {
    await a.close();
    await b.close();
  }
}

const TESTS = { loadAndKeepTheProfile, offlineMatchToResults, firstMatchFrameAtPhoneSizes, onlineOneVersusOne,
  privateRoomByCode };

async function main() {
  const args = parseArgs(process.argv);
  const help = execFileSync(args.server, ['--help'], { encoding: 'utf8' });
  if (!/--web\b/.test(help)) {
    console.log(`browser tests not run: ${args.server} has no --web option yet`);
    return 0;
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'coilrush-web-tests-'));
  const server = await startServer(args.server, args.web, scratch);
  const ctx = { url: server.url, headless: args.headless, scratch };
  let failed = 0;
  try {
    // Side by side: each test has browsers of its own, and whole matches take minutes of play.
    const chosen = Object.entries(TESTS).filter(([name]) => !args.only || args.only === name);
    await Promise.all(chosen.map(async ([name, test]) => {
      const started = Date.now();
      try {
        await test(ctx);
        console.log(`[  PASSED ] ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      } catch (error) {
        ++failed;
        console.log(`[  FAILED ] ${name}: ${error.stack || error}`);
      }
    }));
  } finally {
    server.stop();
  }
  console.log('\nFigures (headless chromium, no GPU, loopback; the machine may be shared):');
  for (const f of figures) console.log(`  ${f.name}: ${f.value} ${f.unit} (goal ${f.goal})`);
  if (!failed) fs.rmSync(scratch, { recursive: true, force: true });
  else console.log(`pictures and files kept in ${scratch}`);
  return failed ? 1 : 0;
}

main().then(code => process.exit(code), error => {
  console.error(error.stack || error);
  process.exit(1);
});
