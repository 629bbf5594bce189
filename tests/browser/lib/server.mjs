// A tiny static web server on 127.0.0.1 (ephemeral port): /ruffle/ serves the
// self-hosted Ruffle package, /files/ a folder the test sets (its temporary folder).
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { ruffleDir } from "./env.mjs";

const types = {
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".swf": "application/x-shockwave-flash",
  ".html": "text/html; charset=utf-8",
  // The demo page declares no character set, as when the shell opens it from disk.
  ".htm": "text/html",
  ".jpg": "image/jpeg",
  ".gif": "image/gif",
  ".map": "application/json",
};

function inside(root, relative) {
  const path = normalize(join(root, relative));
  return path === root || path.startsWith(root.endsWith(sep) ? root : root + sep) ? path : undefined;
}

export async function startServer() {
  let filesRoot;
  const requests = [];
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const path = decodeURIComponent(url.pathname);
    requests.push(path);
    let file;
    if (path.startsWith("/ruffle/")) file = inside(ruffleDir, path.slice("/ruffle/".length));
    else if (path.startsWith("/files/") && filesRoot) file = inside(filesRoot, path.slice("/files/".length));
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": types[extname(file).toLowerCase()] ?? "application/octet-stream", "cache-control": "no-store" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    requests,
    // Later requests under /files/ are served from this folder.
    serveFiles(root) {
      filesRoot = normalize(root);
    },
    fileUrl(relative) {
      return `${origin}/files/${relative.split("/").map(encodeURIComponent).join("/")}`;
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
