// Compares the browser's picture of the game with the desktop's `coilrush-headless shot` of the
// same frame, inside the browser's own canvas (no image library needed).
'use strict';

// Pixels whose colour differs by more than this (largest channel) count as different; the share
// of them allowed covers font smoothing and the countdown band moving on between the two frames.
const CHANNEL_TOLERANCE = 48;
const SHARE_ALLOWED = 0.04;

async function compareWithShot(browser, browserPng, shotPng) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (browserData, shotData, channelTolerance, shareAllowed) => {
      const load = data => new Promise((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve(image);
        image.onerror = reject;
        image.src = 'data:image/png;base64,' + data;
      });
      const [seen, shot] = await Promise.all([load(browserData), load(shotData)]);
      const pixels = (image, sx, sy, sw, sh) => {
        const canvas = document.createElement('canvas');
        canvas.width = shot.width;
        canvas.height = shot.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, sx, sy, sw, sh, 0, 0, shot.width, shot.height);
        return context.getImageData(0, 0, shot.width, shot.height).data;
      };
      // The scene's 9:16 view, centred in the page with bars on the long sides.
      const scale = Math.min(seen.width / 540, seen.height / 960);
      const w = 540 * scale, h = 960 * scale;
      const a = pixels(seen, (seen.width - w) / 2, (seen.height - h) / 2, w, h);
      const b = pixels(shot, 0, 0, shot.width, shot.height);
      let differing = 0;
      for (let i = 0; i < a.length; i += 4) {
        const off = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
        if (off > channelTolerance) ++differing;
      }
      const share = differing / (a.length / 4);
      return { matches: share <= shareAllowed, differing: share, size: [shot.width, shot.height], seen: [seen.width, seen.height] };
    }, browserPng.toString('base64'), shotPng.toString('base64'), CHANNEL_TOLERANCE, SHARE_ALLOWED);
  } finally {
    await page.close();
  }
}

module.exports = { compareWithShot };
