#!/usr/bin/env python3
"""The browser build's figures, each beside its floor measured in the same run:
- the download: every file of the page, raw and gzipped, and what of it comes before the menu;
- the time to the first drawn menu frame in headless Chromium against a bare SDL2 + GL ES page
  built the same way (bench/BareStartup.cpp), page loads alternating, cache off;
- 9 x 9 board creation in the browser against the desktop build (bench/BoardTiming.cpp).
Medians of RUNS (default 11) with their spread; `ratio` is the median of the per-run ratios.

usage: web_figures.py WEB_BUILD DESKTOP_BUILD [--runs N]
  WEB_BUILD      the folder tools/web.sh builds into (build-web; `cmake --build WEB_BUILD
                 --target web_bench` makes the bench pages)
  DESKTOP_BUILD  a desktop build with bench/boardTiming"""

import argparse
import gzip
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import devtools  # noqa: E402


def spread(values):
    return f'median {statistics.median(values):.1f} (min {min(values):.1f}, max {max(values):.1f})'


def download(site):
    print('download of the page (bytes):')
    total = total_gz = first = first_gz = 0
    for name in sorted(os.listdir(site)):
        data = open(os.path.join(site, name), 'rb').read()
        packed = len(gzip.compress(data, 9))
        total += len(data)
        total_gz += packed
        if not name.startswith('jigsaw-pictures.'):
            first += len(data)
            first_gz += packed
        print(f'  {name:24} {len(data):>10} raw {packed:>10} gzipped')
    print(f'  {"all":24} {total:>10} raw {total_gz:>10} gzipped')
    print(f'  {"before the menu":24} {first:>10} raw {first_gz:>10} gzipped '
          '(all but jigsaw-pictures.*, fetched after the first frame)')


def first_frame(browser, url, settled=None):
    """The time of the first frame at `url`; with `settled`, also the value of that expression
    once the page has it (the next page is not asked for before)."""
    browser.open(url)
    value = browser.wait_until('window.jigsawFirstFrame', seconds=120)
    if not value:
        raise RuntimeError('no first frame at ' + url + '\n' + browser.console_text())
    if not settled:
        return float(value)
    later = browser.wait_until(settled, seconds=120)
    if not later:
        raise RuntimeError(f'no {settled} at {url}\n' + browser.console_text())
    return float(value), float(later)


def start_up(web_build, runs):
    site = devtools.Server(os.path.join(web_build, 'site'))
    bench = devtools.Server(os.path.join(web_build, 'bench-site'))
    browser = devtools.Browser(360, 640, 2.0)
    try:
        browser.call('Network.enable')
        browser.call('Network.setCacheDisabled', cacheDisabled=True)
        browser.call('Network.setBypassServiceWorker', bypass=True)
        game, pictures, bare, ratios = [], [], [], []
        for _ in range(runs):
            # The game's pictures come after its first frame: they are waited for, so that their
            # download does not run into the bare page's.
            g, p = first_frame(browser, site.url(), 'window.jigsawPicturesIn')
            b = first_frame(browser, bench.url('bench.html?program=bare_startup'))
            game.append(g)
            pictures.append(p)
            bare.append(b)
            ratios.append(g / b)
        print(f'time to the first frame (ms since the page was asked for, {runs} loads each):')
        print(f'  game menu   {spread(game)}')
        print(f'  bare page   {spread(bare)}')
        print(f'  ratio       median {statistics.median(ratios):.2f} '
              f'(min {min(ratios):.2f}, max {max(ratios):.2f})')
        print(f'  the game\'s pictures in (its input taken from then on): {spread(pictures)}')
    finally:
        browser.close()
        site.stop()
        bench.stop()


def board_line(text):
    found = re.search(r'median ([\d.]+) ms \(min ([\d.]+), max ([\d.]+)\)', text)
    if not found:
        raise RuntimeError('no board timing in:\n' + text)
    return tuple(float(v) for v in found.groups())


def boards(web_build, desktop_build, runs_note):
    env = dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy')
    desktop = subprocess.run([os.path.join(desktop_build, 'bench', 'boardTiming')], env=env,
                             capture_output=True, text=True, check=True).stdout
    bench = devtools.Server(os.path.join(web_build, 'bench-site'))
    browser = devtools.Browser(360, 640, 2.0)
    try:
        browser.open(bench.url('bench.html?program=board_timing'))
        if not browser.wait_for('boardTiming:', seconds=120):
            raise RuntimeError('no board timing in the browser\n' + browser.console_text())
        web = browser.console_text()
    finally:
        browser.close()
        bench.stop()
    d, w = board_line(desktop), board_line(web)
    print(f'9 x 9 board creation (ms, {runs_note}):')
    print(f'  desktop     median {d[0]:.1f} (min {d[1]:.1f}, max {d[2]:.1f})')
    print(f'  browser     median {w[0]:.1f} (min {w[1]:.1f}, max {w[2]:.1f})')
    print(f'  ratio       {w[0] / d[0]:.2f} (browser median / desktop median)')


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('web_build')
    parser.add_argument('desktop_build')
    parser.add_argument('--runs', type=int, default=11)
    args = parser.parse_args()
    download(os.path.join(args.web_build, 'site'))
    start_up(args.web_build, args.runs)
    boards(args.web_build, args.desktop_build, '11 creations each after a warm-up')
    return 0


if __name__ == '__main__':
    sys.exit(main())
