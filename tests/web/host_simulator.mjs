// SPDX-License-Identifier: MIT
// Static hosts as the page meets them, for the browser tests: one origin that
// serves copies of the built site at paths of their own ("/" or
// "/a/vesk/"), with the habits of popular hosts when asked for:
// - redirectIndex: "/path/index.html" answered with a 308 to "/path/" (hosts
//   with "pretty URLs");
// - maxAgeSeconds: every file sent with "Cache-Control: public, max-age=N";
// - down: no answer at all, as a stopped server (offline, for engines that
//   cannot be switched offline).
// Each copy is served by a site_server.mjs of its own, behind one front server
// that takes the copy's path off; the page's policy header and the violation
// reports stay theirs.
import { request as httpRequest, createServer } from "node:http";
import { serveSite } from "./site_server.mjs";

const kReportPath = "/csp-report";

// copies: [{ path: "/a/vesk/", dir }]; each path starts and ends with "/".
export async function simulateHost({ copies, redirectIndex = false, maxAgeSeconds = 0 }) {
  const mounted = [];
  for (const { path, dir } of copies) {
    if (!path.startsWith("/") || !path.endsWith("/")) throw new Error(`a copy's path: ${path}`);
    mounted.push({ path, site: await serveSite(dir) });
  }
  // The longest path first, so that a copy below another one gets its own requests.
  mounted.sort((a, b) => b.path.length - a.path.length);
  let down = false;

  const forward = (request, response, site, innerPath) => {
    const inner = new URL(site.url);
    const outgoing = httpRequest(
      { host: inner.hostname, port: inner.port, path: innerPath, method: request.method,
        headers: { ...request.headers, host: inner.host } },
      (answer) => {
        const headers = { ...answer.headers };
        if (maxAgeSeconds > 0 && answer.statusCode === 200) {
          headers["cache-control"] = `public, max-age=${maxAgeSeconds}`;
        }
        response.writeHead(answer.statusCode, headers);
        answer.pipe(response);
      },
    );
    outgoing.on("error", () => {
      if (!response.headersSent) response.writeHead(502);
      response.end();
    });
    request.pipe(outgoing);
  };

  const server = createServer((request, response) => {
    if (down) {
      request.socket.destroy();
      return;
    }
    const [path, query = ""] = request.url.split(/\?(.*)/s, 2);
    if (path === kReportPath) return forward(request, response, mounted.at(-1).site, request.url);
    const copy = mounted.find((candidate) => path.startsWith(candidate.path));
    if (!copy) return response.writeHead(404, { "cache-control": "no-store" }).end();
    if (redirectIndex && path === `${copy.path}index.html`) {
      return response.writeHead(308, { location: copy.path + (query ? `?${query}` : ""),
                                       "cache-control": "no-store" }).end();
    }
    forward(request, response, copy.site, `/${path.slice(copy.path.length)}${query ? `?${query}` : ""}`);
  });
  await new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(0, "127.0.0.1", done);
  });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const siteAt = (path) => {
    const copy = mounted.find((candidate) => candidate.path === path);
    if (!copy) throw new Error(`no copy at ${path}`);
    return copy.site;
  };
  return {
    origin,
    url: `${origin}${copies[0].path}`,
    urlOf: (path) => `${origin}${path}`,
    // Publishes another folder at a copy's path, from the next request on.
    setRoot: (dir, path = copies[0].path) => siteAt(path).setRoot(dir),
    setDown(value) {
      down = value;
      if (down) server.closeAllConnections();
    },
    get cspReports() {
      return mounted.flatMap(({ site }) => site.cspReports);
    },
    close: async () => {
      await new Promise((done) => {
        server.close(() => done());
        server.closeAllConnections();
      });
      await Promise.all(mounted.map(({ site }) => site.close()));
    },
  };
}
