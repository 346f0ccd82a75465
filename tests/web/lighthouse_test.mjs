// SPDX-License-Identifier: MIT
// Lighthouse on the built page, as a phone sees it (its mobile form factor),
// in the system's headless Chromium: accessibility, best practices and SEO
// must each score 100. Performance is printed, not judged: it depends on how
// busy the machine is.
// Usage: node lighthouse_test.mjs SITE_DIR   (VESK_CHROMIUM: the browser)
import assert from "node:assert/strict";
import { launch } from "chrome-launcher";
import lighthouse from "lighthouse";
import { serveSite } from "./site_server.mjs";

const [siteDir] = process.argv.slice(2);
assert.ok(siteDir, "usage: node lighthouse_test.mjs SITE_DIR");
const kJudged = ["accessibility", "best-practices", "seo"];

const server = await serveSite(siteDir);
const chrome = await launch({
  chromePath: process.env.VESK_CHROMIUM ?? "/usr/bin/chromium",
  chromeFlags: ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  logLevel: "silent",
});
let lhr;
try {
  ({ lhr } = await lighthouse(server.url, {
    port: chrome.port,
    logLevel: "error",
    output: "json",
    onlyCategories: ["performance", ...kJudged],
  }));
} finally {
  await chrome.kill();
  await server.close();
}

if (lhr.runtimeError) throw new Error(`Lighthouse could not run: ${lhr.runtimeError.message}`);
const failures = [];
for (const [id, category] of Object.entries(lhr.categories)) {
  const score = Math.round(category.score * 100);
  console.log(`${category.title}: ${score}`);
  if (!kJudged.includes(id) || score === 100) continue;
  for (const { id: auditId, weight } of category.auditRefs) {
    const audit = lhr.audits[auditId];
    if (weight > 0 && audit.score !== null && audit.score < 1) {
      failures.push(`${category.title}: ${audit.title} (${auditId}, score ${audit.score})` +
                    (audit.explanation ? `: ${audit.explanation}` : ""));
      for (const item of audit.details?.items ?? []) {
        failures.push(`    ${JSON.stringify(item.node?.snippet ?? item.source ?? item).slice(0, 300)}`);
      }
    }
  }
}
assert.equal(server.cspReports.length, 0, `policy violations: ${JSON.stringify(server.cspReports)}`);
if (failures.length > 0) {
  console.error(`audits that failed:\n${failures.join("\n")}`);
  process.exitCode = 1;
}
