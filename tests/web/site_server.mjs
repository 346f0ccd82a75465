// SPDX-License-Identifier: MIT
// The built page served on a free loopback port for the browser tests and the
// page benchmark: static files, never cached, never one outside the site's
// folder. The page's own Content-Security-Policy (its <meta> tag) is also sent
// as a header with a report-uri, so that every engine reports a violation to
// the server instead of only to its console.
import { readFile, realpath } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, resolve, sep } from "node:path";

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
};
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
// the next request on (a new build while the browser stays open).
export async function serveSite(siteDir) {
  let root = resolve(siteDir);
  const cspReports = [];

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
    if (typeof file === "number") return response.writeHead(file, headers).end();
    let body;
    try {
      body = await readFile(file);
    } catch {
      return response.writeHead(404, headers).end();  // a folder, or gone meanwhile
    }
    response.writeHead(200, { ...headers, "content-type": kTypes[extname(file)] ?? "application/octet-stream",
                              "content-length": body.length });
    response.end(request.method === "HEAD" ? undefined : body);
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
    // Open keep-alive connections of the browser would hold close() up.
    close: () =>
      new Promise((done) => {
        server.close(() => done());
        server.closeAllConnections();
      }),
  };
}
