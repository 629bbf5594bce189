// Where the browser tests find the programs, the sources and the build's settings.
import { existsSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const browserTestDir = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const sourceDir = process.env.TOLLENDAR_SOURCE_DIR ?? resolve(browserTestDir, "../..");
export const binDir = process.env.TOLLENDAR_BIN_DIR ?? resolve(browserTestDir, "../../build/bin");
export const dataDir = join(sourceDir, "tests", "data");
export const ruffleDir = join(browserTestDir, "node_modules", "@ruffle-rs", "ruffle");

const defaultSciEndpointUrl = "https://www.e-gold.com/sci_asp/payments.asp?";

// The address the build compiled in: the generated settings header sits next to bin/.
function compiledSetting(name) {
  const header = join(binDir, "..", "generated", "settings", "addresses.h");
  if (!existsSync(header)) return undefined;
  const match = readFileSync(header, "utf8").match(new RegExp(`${name}\\[\\]\\s*=\\s*"([^"]*)"`));
  return match?.[1];
}

export const sciEndpointUrl = process.env.TOLLENDAR_SCI_ENDPOINT_URL ?? compiledSetting("SciEndpointUrl") ?? defaultSciEndpointUrl;
export const demoSiteUrl = compiledSetting("DemoSiteUrl");
