// Button files and runs of tollendar-make, the command-line form of Create Button.
import { execFile } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { promisify } from "node:util";
import { binDir, dataDir } from "./env.mjs";

// The thirteen text fields in their fixed order: the lines of a button file.
export const fieldNames = [
  "productname", "price", "quantity", "tax", "email", "returnurl", "cancelurl",
  "transaction", "vendor", "ipnurl", "PaymentType", "NoPaymentType", "But_Name",
];

// The button's variables in the order it sets them, and the field each comes from.
export const variableTable = [
  ["PAYEE_NAME", "productname"],
  ["PAYMENT_AMOUNT", "price"],
  ["PAYMENT_UNITS", "quantity"],
  ["PAYMENT_METAL_ID", "tax"],
  ["PAYEE_ACCOUNT", "email"],
  ["PAYMENT_URL", "returnurl"],
  ["NOPAYMENT_URL", "cancelurl"],
  ["PAYMENT_ID", "transaction"],
  ["SUGGESTED_MEMO", "vendor"],
  ["STATUS_URL", "ipnurl"],
  ["PAYMENT_URL_METHOD", "PaymentType"],
  ["NOPAYMENT_URL_METHOD", "NoPaymentType"],
];

// What a button must send: every variable whose field is not exactly empty, in
// table order, then the always-present empty BAGGAGE_FIELDS.
export function sentVariables(fields) {
  const sent = variableTable.filter(([, field]) => (fields[field] ?? "") !== "").map(([name, field]) => [name, fields[field]]);
  return [...sent, ["BAGGAGE_FIELDS", ""]];
}

// UTF-8 without byte-order mark, every line ending with CR LF.
export function buttonFileText(fields) {
  return fieldNames.map((name) => `${fields[name] ?? ""}\r\n`).join("");
}

export const toolPath = () => join(binDir, "tollendar-make");

export function requireTool() {
  if (!existsSync(toolPath())) throw new Error(`${toolPath()} is missing: build the tollendar-make target (or set TOLLENDAR_BIN_DIR)`);
}

export function tempFolder(prefix) {
  return mkdtempSync(join(tmpdir(), `tollendar-${prefix}-`));
}
export const removeFolder = (folder) => rmSync(folder, { recursive: true, force: true });

// Copies a fixture picture from tests/data into the folder; returns its bare name.
export function copyPicture(folder, fixture) {
  copyFileSync(join(dataDir, fixture), join(folder, basename(fixture)));
  return basename(fixture);
}

const execute = promisify(execFile);

// Runs tollendar-make and waits for it: resolves with its output, or rejects
// with its exit code and output. One that has not ended within timeoutMs is
// killed, and the run rejects saying so.
export async function runTool(args, { cwd, timeoutMs = 120000 } = {}) {
  try {
    return await execute(toolPath(), args, { cwd, encoding: "utf8", timeout: timeoutMs, killSignal: "SIGKILL" });
  } catch (error) {
    if (error.killed) error.message = `tollendar-make ${args.join(" ")} did not end within ${timeoutMs} ms and was killed`;
    throw error;
  }
}

// Writes the button file and runs tollendar-make in `folder`, where a bare
// But_Name resolves. Returns the SWF's path and the files the tool listed.
export async function makeButton(folder, fields, { swfName = "button.swf", background, javascript = false, page = false, html = false, buttonFile = "button.tnd" } = {}) {
  requireTool();
  writeFileSync(join(folder, buttonFile), buttonFileText(fields), "utf8");
  const args = [];
  if (background) args.push("--background", background);
  if (javascript) args.push("--javascript");
  if (page) args.push("--page");
  if (html) args.push("--html");
  args.push(buttonFile, swfName);
  let result;
  try {
    result = await runTool(args, { cwd: folder });
  } catch (error) {
    throw new Error(`tollendar-make ${args.join(" ")} failed (exit ${error.code}): ${error.killed ? error.message : error.stderr || error.message}`);
  }
  return { swfPath: join(folder, swfName), written: result.stdout.split(/\r?\n/).filter(Boolean), stderr: result.stderr };
}
