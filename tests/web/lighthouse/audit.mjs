// audit.mjs: Lighthouse's mobile audit (its own simulated slow 4G and 4x slower CPU on a mid-range
// phone's screen) of the browser build, served on 127.0.0.1 by the tests' server, in Debian's
// Chromium: performance and accessibility, with the figures behind the performance score and
// every accessibility finding. Run by hand through run.sh:
//   tests/web/lighthouse/run.sh [WEB_BUILD] [RUNS]
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { serve } from '../server.mjs';

const WEB_DIR = process.argv[2] || 'build/web';
const RUNS = Number(process.argv[3] || 3);
const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
// As the page's tests start it: nothing of Chromium's own reaches out.
const FLAGS = ['--headless=new', '--no-sandbox', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];

const server = await serve(WEB_DIR);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const runs = [];
try {
  for (let i = 0; i < RUNS; ++i) {
    const chrome = await chromeLauncher.launch({ chromePath: CHROMIUM, chromeFlags: FLAGS });
    try {
      const { lhr } = await lighthouse(server.url, {
        port: chrome.port, output: 'json', logLevel: 'error',
        onlyCategories: ['performance', 'accessibility'],
      });
      const a = lhr.audits;
      runs.push({
        performance: Math.round(lhr.categories.performance.score * 100),
        accessibility: Math.round(lhr.categories.accessibility.score * 100),
        fcp: a['first-contentful-paint'].numericValue,
        lcp: a['largest-contentful-paint'].numericValue,
        si: a['speed-index'].numericValue,
        tbt: a['total-blocking-time'].numericValue,
        cls: a['cumulative-layout-shift'].numericValue,
        tti: a.interactive ? a.interactive.numericValue : NaN,
        bytes: a['total-byte-weight'].numericValue,
        mainThread: a['mainthread-work-breakdown'].numericValue,
        failed: Object.values(lhr.categories.accessibility.auditRefs)
          .filter((ref) => ref.weight > 0 && a[ref.id].score !== null && a[ref.id].score < 1)
          .map((ref) => `${ref.id}: ${a[ref.id].title}`),
        version: lhr.lighthouseVersion,
        browser: lhr.environment.hostUserAgent,
      });
    } finally {
      await chrome.kill();
    }
  }
} finally {
  await server.close();
}
const m = (k) => median(runs.map((r) => r[k]));
console.log(`Lighthouse ${runs[0].version}, mobile, ${runs.length} runs (${runs[0].browser})`);
console.log(`figure: performance ${m('performance')} (runs ${runs.map((r) => r.performance).join(', ')}),` +
            ` accessibility ${m('accessibility')}; first contentful paint ${(m('fcp') / 1000).toFixed(1)} s,` +
            ` largest ${(m('lcp') / 1000).toFixed(1)} s, speed index ${(m('si') / 1000).toFixed(1)} s,` +
            ` total blocking time ${m('tbt').toFixed(0)} ms, layout shift ${m('cls').toFixed(3)},` +
            ` time to interactive ${(m('tti') / 1000).toFixed(1)} s, main-thread work` +
            ` ${(m('mainThread') / 1000).toFixed(1)} s, ${(m('bytes') / 1024).toFixed(0)} KiB transferred`);
for (const finding of new Set(runs.flatMap((r) => r.failed))) console.log(`accessibility: ${finding}`);
