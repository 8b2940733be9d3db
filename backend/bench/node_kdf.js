// OpenSSL's key derivations through Node, timed inside the process so that
// Node's start-up does not count: node node_kdf.js pbkdf2|scrypt OUT
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');

const [kind, output] = process.argv.slice(2);
const salt = crypto.randomBytes(16);
const start = process.hrtime.bigint();
if (kind === 'pbkdf2') crypto.pbkdf2Sync('correct horse battery', salt, 1000000, 32, 'sha256');
else crypto.scryptSync('correct horse battery', salt, 32, { N: 32768, r: 8, p: 1, maxmem: 64 * 1024 * 1024 });
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
fs.writeFileSync(output, String(seconds));
