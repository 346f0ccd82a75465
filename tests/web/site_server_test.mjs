// SPDX-License-Identifier: MIT
// The test server of the browser tests: types, no caching, nothing from
// outside the site's folder, the page's policy as a header, violation reports,
// gzip for a browser that asks for it.
// Usage: node --test site_server_test.mjs
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { gunzipSync, gzipSync } from "node:zlib";
import { serveSite } from "./site_server.mjs";

const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const kScript = "export const answer = 42;\n".repeat(40);
const kStyle = "body { margin: 0 }\n".repeat(40);
// A copy that compressing here would never write (another level), so that
// its bytes show where a response came from.
const kStyleCopy = gzipSync(kStyle, { level: 1 });
let folder;
let site;
let other;

// Requests the path exactly as written: fetch() would resolve its dots first.
function get(path, { method = "GET", headers = {}, body } = {}) {
  const { hostname, port } = new URL(site.url);
  return new Promise((resolve, reject) => {
    const sent = request({ hostname, port, path, method, headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => {
        const bytes = Buffer.concat(chunks);
        resolve({ status: response.statusCode, headers: response.headers, bytes, body: bytes.toString() });
      });
    });
    sent.on("error", reject);
    sent.end(body);
  });
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), "vesk-site-"));
  const root = join(folder, "site");
  mkdirSync(join(root, "sub"), { recursive: true });
  writeFileSync(join(root, "index.html"),
                `<!DOCTYPE html><head><meta charset="utf-8">\n<meta content="${kPolicy}"\n` +
                `      http-equiv="Content-Security-Policy"></head>`);
  for (const name of ["a.css", "a.js", "a.mjs", "a.wasm", "a.svg", "a.png", "a.webmanifest", "a.json", "sub/b.css"]) {
    writeFileSync(join(root, name), name);
  }
  writeFileSync(join(root, "big.js"), kScript);
  writeFileSync(join(root, "big.css"), kStyle);
  writeFileSync(join(root, "big.css.gz"), kStyleCopy);
  writeFileSync(join(root, "old.js"), kScript);
  writeFileSync(join(root, "old.js.gz"), gzipSync("an older build"));
  writeFileSync(join(folder, "secret"), "secret");
  symlinkSync(join(folder, "secret"), join(root, "link"));
  other = join(folder, "other");
  mkdirSync(other);
  writeFileSync(join(other, "index.html"), "<p>another build, no policy</p>");
  site = await serveSite(root);
});
after(async () => {
  await site.close();
  rmSync(folder, { recursive: true, force: true });
});

test("serves each type with its MIME type, uncached, with the page's policy", async () => {
  const types = [
    ["/", "text/html; charset=utf-8"], ["/index.html", "text/html; charset=utf-8"],
    ["/a.css", "text/css; charset=utf-8"], ["/a.js", "text/javascript; charset=utf-8"],
    ["/a.mjs", "text/javascript; charset=utf-8"], ["/a.wasm", "application/wasm"],
    ["/a.svg", "image/svg+xml"], ["/a.png", "image/png"], ["/a.webmanifest", "application/manifest+json"],
    ["/a.json", "application/json"], ["/sub/b.css?v=1", "text/css; charset=utf-8"],
    ["/%61.css", "text/css; charset=utf-8"],
  ];
  for (const [path, type] of types) {
    const response = await get(path);
    assert.equal(response.status, 200, path);
    assert.equal(response.headers["content-type"], type, path);
    assert.equal(response.headers["cache-control"], "no-store", path);
    assert.equal(response.headers["content-security-policy"], `${kPolicy}; report-uri /csp-report`, path);
  }
  assert.equal((await get("/sub/b.css")).body, "sub/b.css");
});

test("nothing outside the folder, nothing missing", async () => {
  const refused = ["/../secret", "/sub/../../secret", "/%2e%2e/secret", "/sub/%2E%2E/%2e%2e/secret",
                   "/..%2fsecret", "/sub%2F..%2F..%2Fsecret", "/..%5csecret", "/a.css%00.png", "/%zz",
                   "/link", "/missing.js", "/sub", "/sub/", "relative"];
  for (const path of refused) {
    const response = await get(path);
    assert.ok([400, 404].includes(response.status), `${path}: ${response.status}`);
    assert.doesNotMatch(response.body, /secret/, path);
  }
  assert.equal((await get("/a.css", { method: "DELETE" })).status, 405);
});

test("gzip when the browser asks for it, by the weights it gives", async () => {
  const cases = [
    [undefined, false], ["identity", false], ["br", false], ["gzip;q=0", false], ["*;q=0", false],
    ["gzip;q=0.5, identity", false], ["gzip;q=0.5, identity;q=0.4", true], ["gzip, deflate, br, zstd", true],
    ["GZIP;Q=1.0", true], ["x-gzip", true], ["*", true], ["*, gzip;q=0", false], ["gzip;q=nonsense", false],
  ];
  for (const [acceptEncoding, gzipped] of cases) {
    const headers = acceptEncoding === undefined ? {} : { "accept-encoding": acceptEncoding };
    for (const method of ["GET", "HEAD"]) {
      const response = await get("/big.js", { method, headers });
      const what = `${method} ${acceptEncoding}`;
      assert.equal(response.status, 200, what);
      assert.equal(response.headers.vary, "Accept-Encoding", what);
      assert.equal(response.headers["content-encoding"], gzipped ? "gzip" : undefined, what);
      assert.equal(response.headers["content-type"], "text/javascript; charset=utf-8", what);
      if (method === "GET") {
        assert.equal(Number(response.headers["content-length"]), response.bytes.length, what);
        assert.equal((gzipped ? gunzipSync(response.bytes) : response.bytes).toString(), kScript, what);
        assert.ok(!gzipped || response.bytes.length < kScript.length / 4, what);
      } else {
        const got = await get("/big.js", { headers });
        assert.equal(response.headers["content-length"], got.headers["content-length"], what);
        assert.equal(response.bytes.length, 0, what);
      }
    }
  }
});

test("a gzipped copy beside the file is sent as it is, unless it holds another file", async () => {
  const gzip = { headers: { "accept-encoding": "gzip" } };
  assert.deepEqual((await get("/big.css", gzip)).bytes, kStyleCopy);
  assert.equal(gunzipSync((await get("/old.js", gzip)).bytes).toString(), kScript);
  for (const path of ["/big.css.gz", "/old.js.gz"]) assert.equal((await get(path, gzip)).status, 404, path);
  const png = await get("/a.png", gzip);
  assert.deepEqual([png.headers["content-encoding"], png.headers.vary, png.body], [undefined, undefined, "a.png"]);
});

test("collects violation reports", async () => {
  const reports = [
    ["application/csp-report", { "csp-report": { "blocked-uri": "inline" } }],
    ["application/json", { "csp-report": { "blocked-uri": "eval" } }],
    ["application/reports+json; charset=utf-8", [{ type: "csp-violation", body: { blockedURL: "inline" } }]],
  ];
  for (const [type, report] of reports) {
    const response = await get("/csp-report", { method: "POST", headers: { "content-type": type },
                                                body: JSON.stringify(report) });
    assert.equal(response.status, 204, type);
  }
  assert.equal((await get("/csp-report", { method: "POST", headers: { "content-type": "text/plain" },
                                           body: "{}" })).status, 415);
  assert.deepEqual(site.cspReports, [reports[0][1], reports[1][1], ...reports[2][1]]);
});

test("setRoot serves another build from the next request on", async () => {
  site.setRoot(other);
  try {
    const response = await get("/");
    assert.match(response.body, /another build/);
    assert.equal(response.headers["content-security-policy"], undefined, "no policy, no header");
    assert.equal((await get("/a.css")).status, 404);
  } finally {
    site.setRoot(join(folder, "site"));
  }
  assert.equal((await get("/a.css")).status, 200);
});

test("hold keeps an answer back until released, whole or part-way", async () => {
  // Whole: nothing arrives before the release, then the whole file.
  const whole = site.hold(/^\/big\.js$/);
  let answered = false;
  const pending = get("/big.js").then((response) => ((answered = true), response));
  await whole.requested;
  assert.equal((await get("/a.js")).body, "a.js", "other files are not held");
  assert.equal(answered, false, "answered before the release");
  whole.release();
  assert.equal((await pending).body, kScript);
  assert.equal((await get("/big.js")).body, kScript, "a released hold holds nothing more");

  // Part-way: the headers and the first bytes, then nothing until the release.
  const partWay = site.hold(/^\/big\.css$/, { afterBytes: 100 });
  const { hostname, port } = new URL(site.url);
  const chunks = [];
  const ended = new Promise((resolve, reject) => {
    request({ hostname, port, path: "/big.css" }, (response) => {
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", resolve);
    }).on("error", reject).end();
  });
  await partWay.requested;
  // The first bytes are written before `requested` settles: wait for them to land.
  for (let i = 0; i < 200 && Buffer.concat(chunks).length < 100; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.equal(Buffer.concat(chunks).toString(), kStyle.slice(0, 100), "the first bytes only");
  partWay.release();
  await ended;
  assert.equal(Buffer.concat(chunks).toString(), kStyle);
});
