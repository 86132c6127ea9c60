// Starts PHP's own WebAssembly build of one version as the CLI would, once per php.ini given, and
// prints what each start printed and how it ended.
//
//   node read_ini.mjs --modules DIR --version 8.3 [--env NAME=VALUE]... --code CODE [--arg ARG]...
//        -- FILE...
//
// DIR is the npm prefix holding @php-wasm/node, @php-wasm/universal and @php-wasm/node-X-Y. For
// each FILE, PHP runs `php -n -c FILE -r CODE ARG...` with only the given environment. Output per
// file: its standard output, 0x1F, its standard error, 0x1F, then "exit N", "crash MESSAGE" (the
// runtime failed, as a crash of PHP would) or "no-start MESSAGE" (PHP refused to start), then 0x1E.
import { createRequire } from 'node:module';
import path from 'node:path';

const options = { env: {}, args: [], files: [] };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  const a = argv[i];
  if (a === '--') { options.files = argv.slice(i + 1); break; }
  const value = argv[++i];
  if (a === '--modules') options.modules = value;
  else if (a === '--version') options.version = value;
  else if (a === '--code') options.code = value;
  else if (a === '--arg') options.args.push(value);
  else if (a === '--env') {
    const eq = value.indexOf('=');
    options.env[value.slice(0, eq)] = value.slice(eq + 1);
  } else throw new Error(`unknown option ${a}`);
}
if (!options.modules || !options.version || options.code === undefined) {
  throw new Error('--modules, --version and --code are required');
}

const require = createRequire(path.join(path.resolve(options.modules), 'package.json'));
const { loadNodeRuntime, useHostFilesystem } = await import(require.resolve('@php-wasm/node'));
const { PHP } = await import(require.resolve('@php-wasm/universal'));

async function drain(stream) {
  const chunks = [];
  await stream.pipeTo(new WritableStream({ write(chunk) { chunks.push(Buffer.from(chunk)); } }));
  return Buffer.concat(chunks);
}

const US = Buffer.from([0x1f]);
const RS = Buffer.from([0x1e]);
for (const file of options.files) {
  let out = Buffer.alloc(0), err = Buffer.alloc(0), end;
  try {
    const runtime = await loadNodeRuntime(options.version, {
      emscriptenOptions: { processId: 1, ENV: { ...options.env } },
    });
    const php = new PHP(runtime);
    useHostFilesystem(php);
    try {
      const response = await php.cli(['php', '-n', '-c', file, '-r', options.code, ...options.args]);
      [out, err] = await Promise.all([drain(response.stdout), drain(response.stderr)]);
      end = `exit ${await response.exitCode}`;
    } catch (e) {
      end = `crash ${String(e && e.message || e).split('\n')[0]}`;
    }
    try { php.exit(); } catch { /* already ended */ }
  } catch (e) {
    end = `no-start ${String(e && e.message || e).split('\n')[0]}`;
  }
  process.stdout.write(Buffer.concat([out, US, err, US, Buffer.from(end), RS]));
}
