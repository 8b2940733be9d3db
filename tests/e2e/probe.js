const h = require('./harness');
const { execFileSync } = require('child_process');
(async () => {
  await h.withApp([], async (app) => {
    await new Promise(r => setTimeout(r, 1500));
    execFileSync('build/backend/velquor-screengrab', ['/tmp/v9page.png']);
    console.log('shot ok');
  });
})().catch(e => { console.error('FAIL', e.message); process.exitCode = 1; });
