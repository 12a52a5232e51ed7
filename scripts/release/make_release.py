#!/usr/bin/python3
"""Packs a release from a finished build: one Setup file for a fresh desktop.

    make_release.py BUILD_DIR DIST_DIR

The build's own packing lists (BUILD_DIR/packing/) say what goes into the
game package, Uninstall and Setup; this script adds what a fresh desktop
lacks and packs them again:

- the game package gets the game's libraries in lib/ and its Qt plugins in
  plugins/, with a qt.conf that points Qt there;
- Uninstall becomes the launcher (setup/launcher/) followed by the
  installer run time (both programs, their libraries and plugins, each file a
  zstd frame) and its usual resources. The launcher unpacks the run time
  into a checked cache and starts the program from there.
- Setup becomes the launcher followed by its usual resources, among them
  that Uninstall, from which its launcher reads the same run time: the
  run time is carried once. Setup's launcher also checks the system
  libraries the game needs, so that a desktop lacking one is told so before
  the game is installed, not by a game that silently fails to start.

Libraries are found with ldd and objdump, RUNPATHs set with patchelf, files
compressed with zstd. Every library a program needs is bundled unless it
belongs to what every desktop has (DESKTOP_BASE below).
"""
import hashlib
import re
import shutil
import subprocess
import sys
from pathlib import Path

# What every Linux desktop has, as library names: the C and C++ run times,
# libGL/EGL and the GPU drivers' libraries, libX11/libxcb and the other X
# client libraries, libwayland-client, libdbus-1, fontconfig, freetype and
# the sound servers' client libraries. scripts/release/check-clean-systems.sh
# builds its root file systems from the Debian packages that hold them.
DESKTOP_BASE = [re.compile(pattern) for pattern in (
    r"ld-linux-x86-64\.so\.2", r"linux-vdso\.so\.1",
    r"lib(c|m|dl|rt|pthread|resolv|util|anl|mvec|crypt|nsl)\.so\.\d+",
    r"libstdc\+\+\.so\.6", r"libgcc_s\.so\.1",
    r"lib(GL|EGL|GLX|GLdispatch|OpenGL|GLESv1_CM|GLESv2)\.so\.\d+", r"libgbm\.so\.1", r"libdrm(_\w+)?\.so\.\d+",
    r"libX11(-xcb)?\.so\.6|libX11-xcb\.so\.1",
    r"libX(au|dmcp|ext|render|fixes|i|randr|cursor|inerama)\.so\.\d+",
    # libxcb and the extensions built with it; the xcb-util family (icccm,
    # image, keysyms, render-util, util, cursor) is not always there.
    r"libxcb(-(composite|damage|dpms|dri2|dri3|glx|present|randr|record|render|res|screensaver|shape|shm|sync"
    r"|xf86dri|xfixes|xinerama|xinput|xkb|xtest|xv|xvmc))?\.so\.\d+",
    r"libwayland-client\.so\.0",
    r"libdbus-1\.so\.3",
    r"libfontconfig\.so\.1", r"libfreetype\.so\.6",
    r"libasound\.so\.2", r"libpulse(-simple)?\.so\.0",
    # What those need themselves on every Debian since 12: a second, older
    # copy of one of these beside ours could be loaded in place of the
    # system's and leave a base library without a symbol it needs. Their
    # other dependencies differ between releases (Debian 13's libsystemd no
    # longer links libgcrypt or lz4), so whatever else the programs need is
    # bundled, even where this machine's base happens to bring it.
    r"libz\.so\.1", r"libffi\.so\.8", r"libexpat\.so\.1", r"libpng16\.so\.16", r"libbrotli(common|dec|enc)\.so\.1",
    r"libbz2\.so\.1\.0", r"liblzma\.so\.5", r"libzstd\.so\.1", r"libcap\.so\.2", r"libbsd\.so\.0", r"libmd\.so\.0",
)]

# The Qt plugins the programs load: windows on X11 and Wayland (and offscreen,
# for headless runs), keyboard input methods, and GIF pictures for the game.
QT_PLUGINS = [
    "platforms/libqxcb.so", "platforms/libqwayland-generic.so", "platforms/libqwayland-egl.so",
    "platforms/libqoffscreen.so",
    "xcbglintegrations/libqxcb-glx-integration.so", "xcbglintegrations/libqxcb-egl-integration.so",
    "wayland-shell-integration/libxdg-shell.so",
    "wayland-decoration-client/libbradient.so",
    "wayland-graphics-integration-client/libqt-plugin-wayland-egl.so",
    "platforminputcontexts/libcomposeplatforminputcontextplugin.so",
    "platforminputcontexts/libibusplatforminputcontextplugin.so",
    "imageformats/libqgif.so",
]

# Names in the build's Setup packing list of the two parts a release replaces.
PAYLOAD_FILE = "payload/game-package.zip"
UNINSTALL_FILE = "bin/Uninstall"


def run(*args, **kwargs):
    return subprocess.run([str(a) for a in args], check=True, capture_output=True, text=True, **kwargs).stdout


def is_elf(path):
    with open(path, "rb") as file:
        return file.read(4) == b"\x7fELF"


def is_base(name):
    return any(pattern.fullmatch(name) for pattern in DESKTOP_BASE)


def needed(path):
    return re.findall(r"^\s*NEEDED\s+(\S+)$", run("objdump", "-p", path), re.MULTILINE)


def runpath(path):
    found = re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]", run("readelf", "-d", "--wide", path))
    return ":".join(found)


def resolved_by_ldd(path):
    """Library name -> file, as the dynamic loader resolves them for path."""
    result = {}
    for line in run("ldd", path).splitlines():
        match = re.match(r"\s*(\S+) => (/\S+)", line)
        if match:
            result[match.group(1)] = match.group(2)
        elif "not found" in line:
            raise SystemExit(f"make_release: {path} needs {line.split()[0]}, which is not installed")
    return result


class Closure:
    """The libraries some programs need, split into bundled and system ones."""

    def __init__(self, roots, placed):
        roots = [str(root) for root in roots]
        self.where = {}
        for root in roots:
            self.where.update(resolved_by_ldd(root))
        graph = {}
        pending = list(roots)
        while pending:
            path = pending.pop()
            if path in graph:
                continue
            graph[path] = needed(path)
            pending += [self.where[name] for name in graph[path] if name in self.where]
        self.system = {name for names in graph.values() for name in names if is_base(name)}
        self.bundled = {}
        pending = list(roots)
        while pending:
            for name in graph[pending.pop()]:
                if name in self.system or name in placed or name in self.bundled:
                    continue
                if name not in self.where:
                    raise SystemExit(f"make_release: cannot find {name}")
                self.bundled[name] = self.where[name]
                pending.append(self.where[name])
        self.system_needed = sorted({name for path in [*roots, *self.bundled.values()] for name in graph[path]
                                     if name in self.system and not name.startswith(("ld-linux", "linux-vdso"))})


def stage_tree(folder, programs, runpath_of_program):
    """Copies programs (name -> file) into folder with their libraries in
    lib/ and the Qt plugins in plugins/, each with $ORIGIN-relative RUNPATHs.
    Returns their Closure."""
    qt_plugins = Path(run("qtpaths6", "--query", "QT_INSTALL_PLUGINS").strip())
    for name, source in programs.items():
        target = folder / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, target)
        run("strip", "--strip-unneeded", target)
        run("patchelf", "--set-rpath", runpath_of_program(name), target)
    for plugin in QT_PLUGINS:
        target = folder / "plugins" / plugin
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(qt_plugins / plugin, target)
        run("patchelf", "--set-rpath", "$ORIGIN/../../lib", target)

    closure = Closure([*programs.values(), *(qt_plugins / p for p in QT_PLUGINS)],
                      placed={Path(name).name for name in programs})
    (folder / "lib").mkdir(exist_ok=True)
    for name, source in sorted(closure.bundled.items()):
        target = folder / "lib" / name
        shutil.copyfile(source, target)
        run("patchelf", "--set-rpath", "$ORIGIN", target)
    return closure


def check_tree(folder):
    """Every ELF file finds what it needs itself inside folder unless that is
    part of the desktop's base, and names no folder but its own."""
    for path in sorted(p for p in folder.rglob("*") if p.is_file() and is_elf(p)):
        entries = runpath(path)
        for entry in entries.split(":") if entries else []:
            if not (entry == "$ORIGIN" or entry.startswith("$ORIGIN/")):
                raise SystemExit(f"make_release: {path} has the RUNPATH entry '{entry}'")
        where = resolved_by_ldd(path)
        for name in needed(path):
            if not is_base(name) and not Path(where[name]).resolve().is_relative_to(folder.resolve()):
                raise SystemExit(f"make_release: {path} loads {name} from {where[name]}, outside the release")


def write_qt_conf(path, prefix):
    path.write_text(f"[Paths]\nPrefix={prefix}\nPlugins=plugins\n")


def read_list(path):
    return [line for line in path.read_text().splitlines() if line]


def packing(build, name):
    """The raw program and the NAME=FILE resources the build packed name from."""
    lines = read_list(build / "packing" / f"{name}.packing")
    return lines[0], [tuple(line.split("=", 1)) for line in lines[1:]]


def make_game_package(build, stage, tools):
    sources = [tuple(line.split("=", 1)) for line in read_list(build / "packing" / "game-package.sources")]
    programs = {name: path for name, path in sources if Path(path).is_file() and is_elf(path)}
    folder = stage / "game"
    # The game finds its audio library beside itself, everything else in lib/.
    closure = stage_tree(folder, programs, lambda name: "$ORIGIN:$ORIGIN/lib")
    write_qt_conf(folder / "qt.conf", ".")
    check_tree(folder)
    parts = [f"{name}={folder / name if name in programs else path}" for name, path in sources]
    parts += [f"lib={folder / 'lib'}", f"plugins={folder / 'plugins'}", f"qt.conf={folder / 'qt.conf'}"]
    package = stage / "game-package.zip"
    run(tools / "tav_mkpayload", "--output", package, "--level", "9", *parts)
    return package, closure.system_needed


def make_runtime(build, stage):
    """The installer run time: bin/Setup, bin/Uninstall and what they need,
    compressed file by file. Returns its identifier, its files' resources
    for the launcher and the system libraries it needs."""
    folder = stage / "runtime"
    programs = {f"bin/{name}": packing(build, name)[0] for name in ("Setup", "Uninstall")}
    closure = stage_tree(folder, programs, lambda name: "$ORIGIN/../lib")
    write_qt_conf(folder / "bin" / "qt.conf", "..")
    check_tree(folder)

    files = sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())
    identity = hashlib.sha256()
    for name in files:
        identity.update(name.encode() + b"\0" + (folder / name).read_bytes() + b"\0")
    compressed = stage / "runtime.zst"
    run("zstd", "-q", "-19", "-T0", "--check", "-r", ".", "--output-dir-mirror", compressed, cwd=folder)
    resources = [(f"runtime/{name}", compressed / f"{name}.zst") for name in files]
    return identity.hexdigest()[:32], resources, closure.system_needed


def pack_launched(tools, launcher, output, program, identifier, system_libraries, resources, stage):
    """output := the launcher, then what it needs to start program (the run
    time's identifier, the system libraries to check), then resources."""
    name = Path(program).name
    parts = {"program": program, "id": identifier, "system": "".join(f"{lib}\n" for lib in sorted(system_libraries))}
    for part, text in parts.items():
        (stage / f"{name}.{part}").write_text(text)
    parts = [("RUNTIME_PROGRAM", stage / f"{name}.program"), ("RUNTIME_ID", stage / f"{name}.id"),
             ("RUNTIME_SYSTEM_LIBRARIES", stage / f"{name}.system"), *resources]
    run(tools / "tav_rcembed", output, launcher, *(f"{name}={path}" for name, path in parts))


def main():
    build, dist = (Path(argument).resolve() for argument in sys.argv[1:3])
    tools = build / "tools"
    stage = build / "release-stage"
    shutil.rmtree(stage, ignore_errors=True)
    stage.mkdir(parents=True)
    launcher = stage / "launcher"
    run("strip", "-o", launcher, build / "release" / "tav_launcher")

    package, game_system = make_game_package(build, stage, tools)
    identifier, runtime, runtime_system = make_runtime(build, stage)

    uninstall = stage / "Uninstall"
    pack_launched(tools, launcher, uninstall, "bin/Uninstall", identifier, runtime_system,
                  [*runtime, *packing(build, "Uninstall")[1]], stage)

    replaced = {str(build / PAYLOAD_FILE): package, str(build / UNINSTALL_FILE): uninstall}
    carrier = [name for name, path in packing(build, "Setup")[1] if path == str(build / UNINSTALL_FILE)]
    resources = [(name, replaced.pop(path, path)) for name, path in packing(build, "Setup")[1]]
    if replaced:
        raise SystemExit(f"make_release: Setup's packing list lacks {', '.join(replaced)}")
    carrier_file = stage / "Setup.carrier"
    carrier_file.write_text(carrier[0])
    dist.mkdir(parents=True, exist_ok=True)
    partial = dist / ".Setup.partial"
    pack_launched(tools, launcher, partial, "bin/Setup", identifier, {*runtime_system, *game_system},
                  [("RUNTIME_CARRIER", carrier_file), *resources], stage)
    partial.rename(dist / "Setup")
    print(f"make_release: {dist / 'Setup'} ({(dist / 'Setup').stat().st_size} bytes; "
          f"game package {package.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
