// SPDX-License-Identifier: MIT
// The built page served on a free loopback port for the browser tests and the
// page benchmark: static files, never cached, never one outside the site's
// folder. The page's own Content-Security-Policy (its <meta> tag) is also sent
// as a header with a report-uri, so that every engine reports a violation to
// the server instead of only to its console. Text files and the wasm are
// gzipped for a browser that accepts it, as tools/serve_site.py does. A test
// can hold a file back (hold()): its answer waits, whole or after some of its
// bytes, until the test releases it, so that a page is caught at a moment of
// its start on every run, never by racing a slow link.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { readFile, realpath } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, resolve, sep } from "node:path";
import { gunzipSync, gzipSync } from "node:zlib";

// The type of each of the site's files and whether it is compressed: the
// table tools/serve_site.py reads too.
const kFileTypes = JSON.parse(readFileSync(new URL("../../src/web/file-types.json", import.meta.url)));
// NAME.gz beside NAME is NAME gzipped, not a file of the site.
const kCopySuffix = ".gz";
const kReportPath = "/csp-report";
const kReportTypes = ["application/csp-report", "application/json", "application/reports+json"];
const kLargestReport = 64 * 1024;

const kEntities = { amp: "&", quot: '"', apos: "'", lt: "<", gt: ">" };
const decodeEntities = (text) =>
  text.replace(/&(?:#(\d+)|#x([0-9a-f]+)|(\w+));/gi, (whole, dec, hex, name) =>
    dec ? String.fromCodePoint(Number(dec))
        : hex ? String.fromCodePoint(parseInt(hex, 16))
        : kEntities[name.toLowerCase()] ?? whole);

// The policy of the first <meta http-equiv="Content-Security-Policy"> tag of
// the HTML, or null.
export function metaPolicy(html) {
  for (const [tag] of html.matchAll(/<meta\b[^>]*>/gi)) {
    const attributes = {};
    for (const [, name, ...values] of tag.matchAll(/([\w-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+))/g)) {
      attributes[name.toLowerCase()] = decodeEntities(values.find((v) => v !== undefined));
    }
    if (attributes["http-equiv"]?.toLowerCase() === "content-security-policy" && attributes.content) {
      return attributes.content.trim().replace(/;\s*$/, "");
    }
  }
  return null;
}

// The file under root that a request path names, or an HTTP status: 400 for a
// path that could reach elsewhere (.., NUL, backslash, encoded slash), 404 for
// one that is not a served file.
async function fileFor(root, rawPath) {
  if (!rawPath.startsWith("/") || /%2f|%5c/i.test(rawPath)) return 400;
  let path;
  try {
    path = decodeURIComponent(rawPath);
  } catch {
    return 400;
  }
  if (path.includes("\0") || path.includes("\\") || path.split("/").includes("..")) return 400;
  if (path.endsWith("/")) path += "index.html";
  const file = resolve(root, `.${path}`);
  // Symbolic links are followed and then held to the same folder.
  try {
    const [realRoot, realFile] = await Promise.all([realpath(root), realpath(file)]);
    return realFile.startsWith(realRoot + sep) ? realFile : 404;
  } catch {
    return 404;
  }
}

// Whether an Accept-Encoding header prefers gzip to no encoding: a coding not
// named takes the weight of "*", and no encoding wins only where the header
// weighs it ("identity", or "*") above gzip.
export function acceptsGzip(header = "") {
  const weights = new Map();
  for (const item of header.split(",")) {
    const [coding, ...parameters] = item.split(";").map((part) => part.trim());
    if (!coding) continue;
    let weight = 1;
    for (const parameter of parameters) {
      const [key, value = ""] = parameter.split("=").map((part) => part.trim());
      if (key.toLowerCase() === "q") {
        const number = /^\d*(\.\d*)?$/.test(value) && value !== "" ? Number(value) : 0;
        weight = Math.min(Math.max(number, 0), 1);
      }
    }
    weights.set(coding.toLowerCase(), weight);
  }
  const gzip = weights.get("gzip") ?? weights.get("x-gzip") ?? weights.get("*") ?? 0;
  const identity = weights.get("identity") ?? weights.get("*") ?? 0;
  return gzip > 0 && gzip >= identity;
}

// The gzipped bytes of a file, made once per content: the copy beside it when
// that copy holds the file's bytes (never a stale one), else compressed here.
const gzipped = new Map();
function gzipOf(body, copy) {
  const hash = (bytes) => (bytes ? createHash("sha256").update(bytes).digest("hex") : "-");
  const key = `${hash(body)} ${hash(copy)}`;
  if (!gzipped.has(key)) {
    let holds = false;
    try {
      holds = copy !== null && gunzipSync(copy).equals(body);
    } catch {
      // not gzip at all
    }
    gzipped.set(key, holds ? copy : gzipSync(body, { level: 9 }));
  }
  return gzipped.get(key);
}

function readBody(request, limit) {
  return new Promise((done, fail) => {
    const chunks = [];
    let size = 0;
    request.on("data", (chunk) => {
      size += chunk.length;
      if (size > limit) {
        fail(new Error("report too large"));
        request.destroy();
      } else {
        chunks.push(chunk);
      }
    });
    request.on("end", () => done(Buffer.concat(chunks).toString("utf8")));
    request.on("error", fail);
  });
}

// Serves siteDir until close(). cspReports collects the parsed bodies of the
// violation reports the browser sent; setRoot(dir) serves another folder from
// the next request on (a new build while the browser stays open);
// hold(pattern, { afterBytes }) holds back the answer to every request whose
// path matches until its release(): before its headers, or after the first
// afterBytes bytes of its body (a download that stalls); its `requested`
// settles once the first such request is being held.
export async function serveSite(siteDir) {
  let root = resolve(siteDir);
  const cspReports = [];
  const holds = [];

  const policyHeader = async () => {
    try {
      const policy = metaPolicy(await readFile(resolve(root, "index.html"), "utf8"));
      return policy ? { "content-security-policy": `${policy}; report-uri ${kReportPath}` } : {};
    } catch {
      return {};
    }
  };

  const handle = async (request, response) => {
    const rawPath = request.url.split(/[?#]/, 1)[0];
    const headers = { "cache-control": "no-store", ...(await policyHeader()) };
    if (rawPath === kReportPath && request.method === "POST") {
      const type = (request.headers["content-type"] ?? "").split(";")[0].trim().toLowerCase();
      if (!kReportTypes.includes(type)) return response.writeHead(415, headers).end();
      const body = await readBody(request, kLargestReport);
      let report;
      try {
        report = JSON.parse(body);
      } catch {
        report = { unreadable: body };  // still a violation that someone reported
      }
      cspReports.push(...(Array.isArray(report) ? report : [report]));
      return response.writeHead(204, headers).end();
    }
    if (request.method !== "GET" && request.method !== "HEAD") {
      return response.writeHead(405, { ...headers, allow: "GET, HEAD" }).end();
    }
    const file = await fileFor(root, rawPath);
    if (typeof file === "number" || file.endsWith(kCopySuffix)) {
      return response.writeHead(typeof file === "number" ? file : 404, headers).end();
    }
    let body;
    try {
      body = await readFile(file);
    } catch {
      return response.writeHead(404, headers).end();  // a folder, or gone meanwhile
    }
    const { type = "application/octet-stream", compress = false } = kFileTypes[extname(file)] ?? {};
    if (compress) {
      headers.vary = "Accept-Encoding";
      if (acceptsGzip(request.headers["accept-encoding"])) {
        body = gzipOf(body, await readFile(file + kCopySuffix).catch(() => null));
        headers["content-encoding"] = "gzip";
      }
    }
    const sent = request.method === "HEAD" ? Buffer.alloc(0) : body;
    const hold = holds.find((candidate) => candidate.pattern.test(rawPath));
    const sentFirst = hold ? Math.min(hold.afterBytes, sent.length) : 0;
    if (hold && sentFirst === 0) {
      hold.arrived();
      await hold.released;
    }
    response.writeHead(200, { ...headers, "content-type": type, "content-length": body.length });
    if (sentFirst > 0) {
      response.write(sent.subarray(0, sentFirst));
      hold.arrived();
      await hold.released;
    }
    response.end(sent.subarray(sentFirst));
  };

  const server = createServer((request, response) => {
    handle(request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
  await new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(0, "127.0.0.1", done);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    cspReports,
    setRoot(dir) {
      root = resolve(dir);
    },
    hold(pattern, { afterBytes = 0 } = {}) {
      const hold = { pattern, afterBytes };
      hold.requested = new Promise((done) => (hold.arrived = done));
      hold.released = new Promise((done) => (hold.release = done));
      holds.push(hold);
      return {
        requested: hold.requested,
        release() {
          if (holds.includes(hold)) holds.splice(holds.indexOf(hold), 1);
          hold.release();
        },
      };
    },
    // Open keep-alive connections of the browser would hold close() up.
    close: () =>
      new Promise((done) => {
        server.close(() => done());
        server.closeAllConnections();
      }),
  };
}
