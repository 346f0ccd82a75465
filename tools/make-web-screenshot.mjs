// SPDX-License-Identifier: MIT
// Remakes docs/screenshot-narrow.png: the web page as a phone shows it, 360
// CSS pixels wide, in Polish, after the tangent of 60 degrees has been
// computed as a user would (tap the tangent's option, type 60, tap the
// compute button). Run it whenever the page changes, and look at the picture
// before committing it.
//
// Usage: node tools/make-web-screenshot.mjs [SITE_DIR [OUTPUT]]
//   SITE_DIR defaults to build-web/site (cmake --preset web && cmake --build --preset web)
//   OUTPUT   defaults to docs/screenshot-narrow.png
// Needs the system's Chromium and the npm packages (npm ci).
import { fileURLToPath } from "node:url";
import { openSiteInChromium } from "../tests/web/site_in_chromium.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const [siteDir = `${root}build-web/site`, output = `${root}docs/screenshot-narrow.png`] = process.argv.slice(2);

const site = await openSiteInChromium(siteDir, { locale: "pl-PL", blockServiceWorkers: true });
try {
  const { page } = site;
  await page.setViewportSize({ width: 360, height: 640 });
  await page.goto(site.url);
  await page.waitForSelector("html[data-ready=true]");
  await page.click("#option3");
  await page.fill("#text3", "60");
  await page.click("#command1");
  await page.evaluate(() => document.activeElement.blur());
  await page.mouse.move(0, 0);  // no pointer left over the button: a finger does not hover
  await page.screenshot({ path: output });
  console.log(`${output}: ${await page.textContent("#label5")} under WYNIK`);
} finally {
  await site.close();
}
