#!/usr/bin/env python3
"""The game's page in headless Chromium (SwiftShader's WebGL), driven over the DevTools protocol
with real touch events: the menu against the desktop's, a game played by touch from the menu to
the game-over panel, the records after a reload, and bad content and a damaged records store.

usage: browser_test.py SITE DESKTOP_JIGSAW PLAN_DRAGS [--shots DIR]
  SITE            the folder tools/web.sh builds (build-web/site)
  DESKTOP_JIGSAW  the desktop binary, for the menu to compare with
  PLAN_DRAGS      the helper that plans the drags solving a logged board
Screenshots of every screen go to DIR (default: web-shots/ in the working folder)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

# The page as a phone shows it: 360 x 640 CSS pixels at two device pixels each, so that the
# canvas has the design's 720 x 1280 pixels.
WIDTH, HEIGHT, SCALE = 360, 640, 2.0
DESIGN_W, DESIGN_H = 720.0, 1280.0

# Where things are, in design units with y up (the scene files' layout).
EASY = (360, 622)
SOUND = (250, 150)
FIRST_PACKAGE = (225, 835)
FIRST_PICTURE = (202.5, 805)
FIRST_STAR = (202.5 + 127.5 - 35, 805 - 127.5 + 45)


def css(point):
    """A design point (y up) in CSS pixels of the page."""
    return point[0] * WIDTH / DESIGN_W, (DESIGN_H - point[1]) * HEIGHT / DESIGN_H


def pixel(image, point):
    """The colour of a screenshot (design-sized) under a design point."""
    width, height, pixels = image
    x = min(width - 1, round(point[0] * width / DESIGN_W))
    y = min(height - 1, round((DESIGN_H - point[1]) * height / DESIGN_H))
    return pixels[y][x]


def mean_difference(a, b, step=4):
    """The mean difference per channel of two images of one size, over every `step`th pixel."""
    assert a[0] == b[0] and a[1] == b[1], f'sizes differ: {a[:2]} and {b[:2]}'
    total = count = 0
    for y in range(0, a[1], step):
        for x in range(0, a[0], step):
            pa, pb = a[2][y][x], b[2][y][x]
            total += abs(pa[0] - pb[0]) + abs(pa[1] - pb[1]) + abs(pa[2] - pb[2])
            count += 3
    return total / count


def shifted(image, dx):
    width, height, pixels = image
    return width, height, [row[dx:] + row[:dx] for row in pixels]


def is_gold(colour):
    return colour[0] > 220 and colour[1] > 170 and colour[2] < 150


class Checks:
    def __init__(self, args):
        self.site = os.path.abspath(args.site)
        self.desktop = os.path.abspath(args.desktop)
        self.plan = os.path.abspath(args.plan)
        self.shots = os.path.abspath(args.shots)
        os.makedirs(self.shots, exist_ok=True)
        self.failures = []

    def check(self, condition, what):
        if not condition:
            self.failures.append(what)
            print('  FAILED:', what)
        return condition

    def shot(self, browser, name):
        path = os.path.join(self.shots, name + '.png')
        return devtools.read_png(browser.screenshot(path))

    def start(self, site=None, flags=()):
        server = devtools.Server(site or self.site)
        browser = devtools.Browser(WIDTH, HEIGHT, SCALE, flags=flags)
        return server, browser

    def wait_for_menu(self, browser):
        if not browser.wait_for('I/screen: launch scene', seconds=60):
            raise AssertionError('no menu within a minute\n' + browser.console_text())
        browser.wait_until('window.jigsawFirstFrame', seconds=10)
        browser.pump(0.6)

    def tap_into(self, browser, point, screen):
        seen = browser.count('I/screen: ' + screen)
        browser.tap(*css(point))
        if not browser.wait_for('I/screen: ' + screen, seen, seconds=20):
            raise AssertionError(f'no "{screen}" after a tap at {point}\n' + browser.console_text())
        browser.pump(0.5)

    # ---- the menu as the desktop draws it ----------------------------------------------------------
    def menu_matches_desktop(self):
        with tempfile.TemporaryDirectory() as data:
            desktop_png = os.path.join(self.shots, 'desktop-menu.png')
            env = dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy')
            subprocess.run([self.desktop, '--offscreen', '--frames', '40', '--data-dir', data,
                            '--screenshot', desktop_png], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop = devtools.read_png(open(desktop_png, 'rb').read())
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            web = self.shot(browser, '01-menu')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')
        finally:
            browser.close()
            server.stop()
        same = mean_difference(web, desktop)
        # The controls: a blank canvas of the menu's background colour, and the menu 40 pixels
        # off its place, must both fail the tolerance the browser's menu passes.
        background = pixel(desktop, (20, 20))
        blank = (desktop[0], desktop[1], [[background] * desktop[0] for _ in range(desktop[1])])
        misplaced = mean_difference(shifted(web, 40), desktop)
        empty = mean_difference(blank, desktop)
        tolerance = 6.0
        print(f'  menu against the desktop: {same:.2f} per channel (blank {empty:.2f}, '
              f'40 px off {misplaced:.2f}, tolerance {tolerance})')
        self.check(same < tolerance, f'the browser menu differs from the desktop one by {same:.2f}')
        self.check(empty > tolerance and misplaced > tolerance,
                   'the tolerance does not tell a blank or misplaced menu from the right one')

    # ---- a game by touch, then the records after a reload ------------------------------------------
    def play_by_touch(self):
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info&seed=7'))
            self.wait_for_menu(browser)
            # The browser keeps the sound off until the first touch, which starts it.
            sound = 'Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state'
            self.check(browser.evaluate(sound) == 'suspended',
                       f'the sound is {browser.evaluate(sound)} before any touch')
            self.tap_into(browser, EASY, 'package list')
            self.check(browser.wait_until(f'({sound}) == "running"', seconds=5),
                       f'the first touch did not start the sound ({browser.evaluate(sound)})')
            self.shot(browser, '02-packages')
            self.tap_into(browser, FIRST_PACKAGE, 'package "')
            self.shot(browser, '03-package')
            self.check(not is_gold(pixel(self.shot(browser, '03-package'), FIRST_STAR)),
                       'the first picture has a star before it was played')

            # Pictures are opened until the board is 2 x 2 (the seed makes it the same each run).
            drags = None
            for attempt in range(8):
                boards = browser.count(' board, piece size ')
                browser.tap(*css(FIRST_PICTURE))
                if not browser.wait_for(' board, piece size ', boards, seconds=30):
                    raise AssertionError('no board came\n' + browser.console_text())
                browser.pump(0.8)
                log = browser.console_text()
                last = log[log.rfind(' board, piece size ') - 12:]
                if re.search(r': 2 x 2 board', last):
                    plan = subprocess.run([self.plan], input=log, capture_output=True, text=True)
                    if plan.returncode == 0:
                        drags = [tuple(map(float, line.split())) for line in plan.stdout.split('\n')
                                 if line.strip()]
                        break
                seen = browser.count('I/screen: package "')
                browser.call('Input.dispatchKeyEvent', type='rawKeyDown', key='Escape',
                             code='Escape', windowsVirtualKeyCode=27)
                browser.call('Input.dispatchKeyEvent', type='keyUp', key='Escape', code='Escape',
                             windowsVirtualKeyCode=27)
                if not browser.wait_for('I/screen: package "', seen, seconds=20):
                    raise AssertionError('Escape did not go back\n' + browser.console_text())
                browser.pump(0.5)
            if not self.check(drags, 'no 2 x 2 board could be planned in eight tries'):
                return
            self.shot(browser, '04-board')

            for number, (fx, fy, tx, ty) in enumerate(drags):
                drops = browser.count(' dropped at ')
                start, end = css((fx, fy)), css((tx, ty))
                if number == 0:
                    # A second finger comes down and wanders off mid-drag: it is ignored.
                    browser.touch('touchStart', [(0, *start)])
                    browser.pump(0.05)
                    browser.touch('touchStart', [(0, *start), (1, 20, 20)])
                    for step in range(1, 13):
                        t = step / 12
                        browser.touch('touchMove', [(0, start[0] + (end[0] - start[0]) * t,
                                                     start[1] + (end[1] - start[1]) * t),
                                                    (1, 20 + 300 * t, 20 + 500 * t)])
                        browser.pump(0.016)
                    browser.touch('touchEnd', [(0, *end)])
                    browser.pump(0.05)
                    browser.touch('touchEnd', [])
                else:
                    browser.drag(start, end)
                self.check(browser.wait_for(' dropped at ', drops, seconds=10),
                           f'drag {number} was not dropped')
                dropped = re.findall(r'piece \d+ dropped at ([-\d.]+) ([-\d.]+)',
                                     browser.console_text())
                self.check(dropped, 'no drop logged')
            self.check(browser.wait_for('jigsaw: an advertisement would be shown here', seconds=15),
                       'the page\'s jigsawShowAd() was not called after the solve')
            browser.pump(1.5)
            self.shot(browser, '05-game-over')
            stored = browser.wait_until(
                'Module.jigsawSaves().stored > 0 && '
                'Module.jigsawSaves().stored == Module.jigsawSaves().asked', seconds=10)
            self.check(stored, 'the result was not stored in the browser')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')

            # After a reload the records list the picture with its stars.
            browser.open(server.url('?log=info&open=records'))
            self.check(browser.wait_for('I/screen: records', seconds=60),
                       'no records screen after the reload\n' + browser.console_text())
            browser.pump(1.0)
            records = self.shot(browser, '06-records-after-reload')
            self.check(is_gold(pixel(records, FIRST_STAR)),
                       f'no gold star on the records screen after the reload '
                       f'({pixel(records, FIRST_STAR)})')

            # A save the page is reloaded in the middle of (the music switch, then the reload at
            # once): the records come back whole, with the result, whichever way it went.
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            browser.tap(*css(SOUND))
            browser.evaluate('setTimeout(() => location.reload(), 0)')
            browser.console.clear()
            self.check(browser.wait_for('I/screen: launch scene', seconds=60),
                       'no menu after the reload in the middle of a save')
            kept = browser.evaluate('FS.readFile("/data/game.json", {encoding: "utf8"})')
            self.check('"items"' in kept and 'meadow' in kept and 'game.json' not in browser.console_text(),
                       f'the records were not kept whole through the reload: {kept!r}\n'
                       + browser.console_text())
        finally:
            browser.close()
            server.stop()

    # ---- the music switch, the player's pictures, offline -----------------------------------------
    def music_pictures_offline(self):
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            game_json = ('(() => { try { return FS.readFile("/data/game.json", {encoding: "utf8"}); }'
                         ' catch (e) { return ""; } })()')
            browser.tap(*css(SOUND))
            self.check(browser.wait_until(f'/"music"\\s*:\\s*false/.test({game_json})', seconds=10),
                       f'the music switch did not save "off": {browser.evaluate(game_json)!r}')
            browser.tap(*css(SOUND))
            self.check(browser.wait_until(f'/"music"\\s*:\\s*true/.test({game_json})', seconds=10),
                       f'the music switch did not save "on": {browser.evaluate(game_json)!r}')

            # "add pictures": shown on the menu, the files chosen become a package after a reload.
            shown = 'getComputedStyle(document.getElementById("add")).display != "none"'
            self.check(browser.evaluate(shown), 'no "add pictures" control on the menu')
            document = browser.call('DOM.getDocument')
            chooser = browser.call('DOM.querySelector', nodeId=document['root']['nodeId'],
                                   selector='#pictures')
            content = os.path.join(self.site, '..', '..', 'content', 'pictures', 'harbour')
            pictures = sorted(os.path.join(content, name) for name in os.listdir(content)
                              if name.endswith('.jpg') and name[0].isdigit())[:3]
            launches = browser.count('I/screen: launch scene')
            browser.call('DOM.setFileInputFiles', nodeId=chooser['nodeId'],
                         files=[os.path.abspath(p) for p in pictures])
            self.check(browser.wait_for('I/screen: launch scene', launches, seconds=60),
                       'the game did not start again after adding pictures\n' + browser.console_text())
            browser.pump(0.5)
            catalogue = browser.evaluate(
                '(() => { try { return FS.readFile("/data/player/package.json", {encoding: "utf8"}); }'
                ' catch (e) { return ""; } })()')
            self.check('My pictures' in catalogue and catalogue.count('.jpg') >= len(pictures),
                       f'the player\'s package is not in the stored catalogue: {catalogue!r}\n'
                       + browser.console_text())
            self.tap_into(browser, EASY, 'package list')
            self.check(not browser.evaluate(shown), '"add pictures" lies over the package list')
            # Escape goes back, as the phone's back key does.
            seen = browser.count('I/screen: launch scene')
            browser.call('Input.dispatchKeyEvent', type='rawKeyDown', key='Escape', code='Escape',
                         windowsVirtualKeyCode=27)
            browser.call('Input.dispatchKeyEvent', type='keyUp', key='Escape', code='Escape',
                         windowsVirtualKeyCode=27)
            self.check(browser.wait_for('I/screen: launch scene', seen, seconds=20),
                       'Escape did not go back to the menu\n' + browser.console_text())
            browser.pump(0.5)
            self.tap_into(browser, EASY, 'package list')
            # The player's package comes after the four shipped ones: on the second page.
            browser.drag(css((600, 700)), css((100, 700)))
            browser.pump(1.0)
            self.shot(browser, '09-player-package')

            # Offline: with the server gone, the kept copy starts the game.
            self.check(browser.wait_until('navigator.serviceWorker.controller != null', seconds=20),
                       'no service worker controls the page')
            server.stop()
            server = None
            browser.reload()
            self.check(browser.wait_for('I/screen: launch scene', seconds=60),
                       'the page did not start offline\n' + browser.console_text())
        finally:
            browser.close()
            if server:
                server.stop()

    # ---- bad input ---------------------------------------------------------------------------------
    def bad_content(self):
        """A content file damaged and one missing: one console line each, and the menu."""
        with tempfile.TemporaryDirectory() as copy:
            site = os.path.join(copy, 'site')
            shutil.copytree(self.site, site)
            script = open(os.path.join(site, 'jigsaw.js')).read()
            found = re.search(r'"filename":\s*"/content/score.json",\s*"start":\s*(\d+),'
                              r'\s*"end":\s*(\d+)', script)
            if not self.check(found, 'score.json not found in the packed content'):
                return
            start, end = int(found.group(1)), int(found.group(2))
            with open(os.path.join(site, 'jigsaw.data'), 'r+b') as data:
                data.seek(start)
                data.write(b'{' * (end - start))
            # The catalogue's first picture packed under another name: it is missing.
            script = script.replace('"/content/pictures/meadow/1.jpg"', '"/content/pictures/meadow/x.jpg"')
            open(os.path.join(site, 'jigsaw.js'), 'w').write(script)
            server, browser = self.start(site)
            try:
                browser.open(server.url('?log=info'))
                self.wait_for_menu(browser)
                browser.tap(*css(EASY))
                browser.pump(2.0)
                browser.tap(*css(FIRST_PACKAGE))
                browser.pump(2.0)
                self.shot(browser, '07-bad-content')
                text = browser.console_text()
                score_lines = [line for line in text.split('\n') if 'score.json' in line]
                print('  damaged score.json:', score_lines)
                self.check(len(score_lines) == 1, f'not one line for the damaged score.json:\n{text}')
                self.check('meadow/1.jpg' in text, f'no line for the missing picture:\n{text}')
                self.check(not browser.exceptions and 'Aborted' not in text,
                           f'the page crashed: {browser.exceptions}\n{text}')
            finally:
                browser.close()
                server.stop()

    def touch_cancel(self):
        """A touch the browser cancels ends the drag where the finger last was."""
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info&seed=7&play=pictures/meadow/1.jpg&level=0'))
            if not browser.wait_for(' board, piece size ', seconds=60):
                raise AssertionError('no board\n' + browser.console_text())
            browser.pump(0.8)
            starts = {int(i): (float(x), float(y)) for i, x, y in
                      re.findall(r'piece (\d+) at ([-\d.]+) ([-\d.]+)', browser.console_text())}
            # The last piece laid is drawn over the others: a press on its centre takes it.
            index = max(starts)
            start = starts[index]
            shift = (60.0, -40.0)
            end = (start[0] + shift[0], start[1] + shift[1])
            browser.touch('touchStart', [(0, *css(start))])
            for step in range(1, 11):
                t = step / 10
                browser.touch('touchMove', [(0, *css((start[0] + shift[0] * t, start[1] + shift[1] * t)))])
                browser.pump(0.016)
            drops = browser.count(' dropped at ')
            browser.touch('touchCancel', [])
            self.check(browser.wait_for(' dropped at ', drops, seconds=10),
                       'the cancelled touch did not end the drag\n' + browser.console_text())
            dropped = re.findall(r'piece (\d+) dropped at ([-\d.]+) ([-\d.]+)', browser.console_text())
            moved = {int(i): (float(x), float(y)) for i, x, y in dropped}
            self.check(index in moved and abs(moved[index][0] - end[0]) < 3 and
                       abs(moved[index][1] - end[1]) < 3,
                       f'piece {index} from {start} should lie at {end} after the cancel: {dropped}')
        finally:
            browser.close()
            server.stop()

    def no_webgl(self):
        """Without WebGL the page says so, in words and in one console line, and loads nothing."""
        server, browser = self.start(flags=('--disable-webgl', '--disable-3d-apis'))
        try:
            browser.open(server.url('?log=info'))
            browser.pump(3.0)
            message = browser.evaluate('document.getElementById("status").textContent')
            self.shot(browser, '10-no-webgl')
            self.check('needs WebGL' in message, f'no message without WebGL: {message!r}')
            lines = [line for line in browser.console_text().split('\n') if 'WebGL' in line]
            self.check(len(lines) == 1, f'not one console line without WebGL: {lines}')
            self.check(not browser.evaluate('typeof Module == "object" && !!Module.calledRun'),
                       'the game started without WebGL')
        finally:
            browser.close()
            server.stop()

    def damaged_store(self):
        """Records damaged in the browser's storage: one line, no records, and the game goes on."""
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            browser.evaluate('''new Promise(done => {
                FS.writeFile('/data/game.json', '{"items": [ broken');
                FS.syncfs(false, done);
            })''')
            browser.open(server.url('?log=info&open=records'))
            self.check(browser.wait_for('I/screen: records', seconds=60),
                       'no records screen\n' + browser.console_text())
            browser.pump(0.5)
            self.shot(browser, '08-damaged-records')
            text = browser.console_text()
            lines = [line for line in text.split('\n') if 'game.json' in line]
            print('  damaged records:', lines)
            self.check(len(lines) == 1, f'not one line for the damaged records:\n{text}')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')
        finally:
            browser.close()
            server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('site')
    parser.add_argument('desktop')
    parser.add_argument('plan')
    parser.add_argument('--shots', default='web-shots')
    parser.add_argument('--only', help='run only the check of this name')
    args = parser.parse_args()
    checks = Checks(args)
    names = ['menu_matches_desktop', 'play_by_touch', 'music_pictures_offline', 'bad_content',
             'damaged_store', 'no_webgl', 'touch_cancel']
    for name in names:
        if args.only and args.only != name:
            continue
        print('==', name)
        started = time.time()
        try:
            getattr(checks, name)()
        except Exception:
            checks.failures.append(name)
            traceback.print_exc()
        print(f'   ({time.time() - started:.1f} s)')
    if checks.failures:
        print('browser tests FAILED:', *checks.failures, sep='\n  ')
        return 1
    print('browser tests passed; screenshots in', checks.shots)
    return 0


if __name__ == '__main__':
    sys.exit(main())
