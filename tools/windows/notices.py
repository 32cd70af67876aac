#!/usr/bin/env python3
"""The third-party notices of the Windows folder, made from what was built, and
their check.

  notices.py write --qt-record DIR --out DIR --version V --program-license FILE
                   --program NAME... --qt NAME=FILE... --runtime NAME=FILE...
                   --catalogue NAME=FILE --crt FILE
                   [--installer-stub FILE --installer-files NAME...]
      Writes, in the folder given by --out, what the installer and the zip
      install beside the program:
        THIRD-PARTY-NOTICES.txt  each part of the folder: its files, licence,
                                 copyright and origin; Qt's bundled components
                                 compiled into the DLLs shipped, each with its
                                 licence file; the Debian copyright files of the
                                 compiler's run-time and of Qt's French catalogue
        LICENSES/<SPDX id>.txt   the full text of every licence named
      and notices.json, the same parts for the bill of materials.
      NAME is the file's path in the folder; FILE the file that is installed
      there. --qt names Qt's DLLs and plugins, which tools/windows/build_qt.sh's
      record (--qt-record, the folder orvanne/ of its install) describes;
      --runtime the compiler's run-time DLLs; --crt one of the MinGW-w64
      start-up objects linked into every program and library; --installer-stub
      the NSIS stub of the installer and --installer-files what it writes of
      its own (the uninstaller).

  notices.py check --folder DIR --qt-record DIR
      Checks an installed folder: every file in it is named by a part of its
      THIRD-PARTY-NOTICES.txt; every component that the record says was
      compiled into one of its Qt DLLs is named, with its licence; every licence
      named has its text in LICENSES/. Prints each failure; exit status 1 if any.
"""
import argparse
import json
import os
import re
import subprocess
import sys

NOTICES = "THIRD-PARTY-NOTICES.txt"
RULE = "=" * 78

# Qt's own terms, under which the program uses Qt: the LGPL version 3, which is
# the GPL version 3 with additional permissions (so both texts go with it).
QT_LICENCE = "LGPL-3.0-only"
QT_TEXTS = ("LGPL-3.0-only", "GPL-3.0-only")

# Attributions that name the data a Qt source file was generated from by Qt's own
# tools, rather than the file that the build compiles: the generated file stands
# for the data.
GENERATED_FROM = {
    "util/gradientgen/webgradients.css": "src/gui/painting/webgradients.cpp",
}

# The compiler's run-time, by the file installed: what it is and its licence, as
# an SPDX expression of the terms its Debian copyright file gives (each text in
# `marker` must be in that file: a change of terms upstream fails the build).
RUNTIME = {
    "libstdc++-6.dll": ("GNU C++ library (libstdc++)",
                        "GPL-3.0-or-later WITH GCC-exception-3.1", "GCC RUNTIME LIBRARY EXCEPTION"),
    "libgcc_s_seh-1.dll": ("GCC run-time library (libgcc)",
                           "GPL-3.0-or-later WITH GCC-exception-3.1", "GCC RUNTIME LIBRARY EXCEPTION"),
    "libwinpthread-1.dll": ("MinGW-w64 winpthreads",
                            "MIT AND BSD-3-Clause AND LicenseRef-BSD-3-Clause-Lockless",
                            "Files: mingw-w64-libraries/winpthreads/*"),
}
CRT = ("MinGW-w64 run-time (start-up code and libmingwex, linked into every program and library)",
       "ZPL-2.1", "License: ZPL-2.1")
# NSIS's stub, which the installer and the uninstaller it writes are made of:
# its own code and its LZMA decoder.
INSTALLER = ("NSIS, the installer and the uninstaller it writes",
             "Zlib AND LicenseRef-NSIS-LZMA-CPL-1.0-with-exception", "Files: Source/7zip/*")

# Licence texts not in Qt's LICENSES/: the paragraph of a Debian copyright file
# that holds them (a stand-alone "License:" paragraph, or from a heading line to
# the next blank-line-separated heading), or a file of Debian's common licences.
DEBIAN_TEXTS = {
    "GPL-3.0-or-later": ("common", "/usr/share/common-licenses/GPL-3"),
    "GCC-exception-3.1": ("section", "GCC RUNTIME LIBRARY EXCEPTION"),
    "ZPL-2.1": ("dep5", "ZPL-2.1"),
    "LicenseRef-BSD-3-Clause-Lockless": ("dep5", "BSD-3-clause-Lockless"),
    "LicenseRef-NSIS-LZMA-CPL-1.0-with-exception": ("dep5", "lzma-cpl-exception"),
    "Zlib": ("dep5", "Zlib"),
}

OPERATORS = {"AND", "OR", "WITH"}

PUBLIC_DOMAIN = "LicenseRef-Public-Domain"
PUBLIC_DOMAIN_TEXT = ("Public domain\n\nThe authors of the components under this identifier placed them in\n"
                      "the public domain and claim no copyright: their parts of\n"
                      "THIRD-PARTY-NOTICES.txt say who wrote them.\n")


def fail(message):
    sys.exit(f"notices: {message}")


def licence_ids(expression):
    return sorted({word for word in re.split(r"[\s()]+", expression) if word and word not in OPERATORS})


def read(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


# --- What the Qt build compiled -------------------------------------------------

def qt_components(record, shipped):
    """The bundled components of Qt compiled into the shipped DLLs, each with the
    DLLs it is in: [(entry, folder of its attribution file, [installed names])].
    shipped: {installed name: path of the DLL relative to Qt's install}."""
    files = {}
    for name, relative in shipped.items():
        listing = os.path.join(record, "compiled", relative.replace("/", "__") + ".txt")
        if not os.path.isfile(listing):
            fail(f"the Qt build's record has no {listing}: rebuild Qt for Windows (tools/windows/build_qt.sh)")
        # The build's own scripts, which ninja counts among the inputs (CMake
        # reruns when they change), are never part of a DLL.
        files[name] = {line[len("source/"):] for line in read(listing).splitlines()
                       if line.startswith("source/") and not line.endswith((".cmake", "/CMakeLists.txt"))}
    # A DLL's inputs hold those of the DLLs it links (their import libraries are
    # made from their objects): what is compiled into Qt6Core is not Qt6Gui's.
    compiled = {}
    for name, own in files.items():
        linked = [other for other, theirs in files.items() if other != name and theirs < own]
        for path in own.difference(*(files[other] for other in linked)):
            compiled.setdefault(path, set()).add(name)
    found = []
    attribution = os.path.join(record, "attribution")
    for folder, _, names in sorted(os.walk(attribution)):
        if "qt_attribution.json" not in names:
            continue
        relative = os.path.relpath(folder, attribution)
        entries = json.loads(read(os.path.join(folder, "qt_attribution.json")), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            files = entry.get("Files") or []
            files = files if isinstance(files, list) else files.split()
            if files:
                paths = [os.path.normpath(os.path.join(relative, file)) for file in files]
                paths = [GENERATED_FROM.get(path, path) for path in paths]
                into = {dll for path in paths for dll in compiled.get(path, ())}
            else:
                base = os.path.normpath(os.path.join(relative, entry.get("Path", ".")))
                into = {dll for path, dlls in compiled.items() if path.startswith(base + "/") for dll in dlls}
            if into:
                found.append((entry, folder, sorted(into)))
    return sorted(found, key=lambda item: item[0]["Name"].lower())


def texts_of(entry, folder):
    """The licence and copyright files an attribution names, read."""
    parts = []
    for key in ("LicenseFile", "CopyrightFile"):
        names = entry.get(key) or []
        for name in names if isinstance(names, list) else [names]:
            path = os.path.normpath(os.path.join(folder, name))
            if not os.path.isfile(path):
                fail(f"{entry['Id']}: its attribution names {name}, which Qt's source does not have")
            parts.append(read(path).strip("\n"))
    return parts


def copyright_lines(entry):
    value = entry.get("Copyright") or ""
    return value if isinstance(value, list) else value.splitlines()


# --- Debian's packages ----------------------------------------------------------

def debian_package(path):
    """The Debian package that installed a file, its version and its source's."""
    real = os.path.realpath(path)
    owner = subprocess.run(["dpkg-query", "-S", real], capture_output=True, text=True)
    if owner.returncode != 0:
        fail(f"no Debian package installed {real}")
    package = owner.stdout.split(":", 1)[0].split(",")[0].strip()
    fields = subprocess.run(["dpkg-query", "-W", "-f=${Version}\t${source:Package}\t${source:Version}", package],
                            check=True, capture_output=True, text=True).stdout.split("\t")
    copyright_file = f"/usr/share/doc/{package}/copyright"
    if not os.path.isfile(copyright_file):
        fail(f"{package} has no {copyright_file}")
    return {"package": package, "version": fields[0], "source_package": fields[1],
            "source_version": fields[2], "copyright_file": copyright_file}


def debian_text(spdx, copyright_texts):
    kind, key = DEBIAN_TEXTS[spdx]
    if kind == "common":
        return read(key)
    for text in copyright_texts:
        lines = text.splitlines()
        if kind == "dep5":
            for i, line in enumerate(lines):
                # "License: <name>" followed by its text, indented: in a paragraph
                # of its own, or in the first paragraph of files under it.
                if line.strip() == f"License: {key}":
                    body = []
                    for following in lines[i + 1:]:
                        if not following.startswith((" ", "\t")):
                            break
                        body.append("" if following.strip() == "." else following.strip())
                    if body:
                        return "\n".join(body) + "\n"
        else:
            if key in lines:
                start = lines.index(key)
                end = len(lines)
                # The section ends where the file's next part begins: two blank lines.
                for i in range(start + 1, len(lines) - 1):
                    if not lines[i].strip() and not lines[i + 1].strip():
                        end = i
                        break
                return "\n".join(lines[start:end]).strip("\n") + "\n"
    fail(f"no text of {spdx} in the Debian copyright files read")


# --- write -----------------------------------------------------------------------

def pairs(values):
    result = {}
    for value in values or []:
        name, _, path = value.partition("=")
        if not name or not path:
            fail(f"not NAME=FILE: {value}")
        result[name] = path
    return result


def write(args):
    record = args.qt_record
    qt = json.loads(read(os.path.join(record, "qt.json")))
    qt_prefix = os.path.dirname(os.path.normpath(record))
    shipped_qt = {name: os.path.relpath(os.path.realpath(path), os.path.realpath(qt_prefix))
                  for name, path in pairs(args.qt).items()}
    runtime = pairs(args.runtime)
    catalogue = pairs([args.catalogue])
    out = args.out
    os.makedirs(os.path.join(out, "LICENSES"), exist_ok=True)
    for old in os.listdir(os.path.join(out, "LICENSES")):
        os.remove(os.path.join(out, "LICENSES", old))

    licences = {}   # SPDX id: its text
    parts = []      # the notices' parts, in order
    components = []  # for notices.json

    program_text = read(args.program_license)
    licences["MIT"] = program_text
    parts.append([f"Orvanne Tools {args.version}", f"Files: {', '.join(args.program)}", "Licence: MIT",
                  "", program_text.strip("\n")])
    components.append({"id": "orvanne-tools", "name": "Orvanne Tools", "version": args.version,
                       "licence": "MIT", "files": sorted(args.program), "origin": {"kind": "program"}})

    qt_names = sorted(shipped_qt)
    qt_version = qt["upstream_version"]
    qt_licences = os.path.join(record, "LICENSES")
    for spdx in QT_TEXTS:
        licences[spdx] = read(os.path.join(qt_licences, f"{spdx}.txt"))
    parts.append([
        f"Qt {qt_version} (qtbase), modified",
        f"Files: {', '.join(qt_names)}",
        f"Licence: {QT_LICENCE} (LICENSES/LGPL-3.0-only.txt, with the GNU GPL it adds to, LICENSES/GPL-3.0-only.txt)",
        "Copyright: The Qt Company Ltd. and other contributors",
        f"Origin: Debian's source package {qt['source_package']} {qt['source_version']},"
        f" with the changes {', '.join(qt['patches'])}",
        "",
        "This program uses the Qt toolkit under the GNU Lesser General Public License",
        "version 3. Qt's libraries above were built from Debian's source with the",
        "changes named; that exact source, the changes, the configure options and the",
        "script that built them are published with this release",
        f"(orvanne-tools-{args.version}-qt-source.tar). You may replace these",
        "libraries with your own build of Qt of the same version.",
    ])
    components.append({"id": "qt", "name": "Qt", "version": qt_version, "licence": QT_LICENCE,
                       "files": qt_names,
                       "origin": {"kind": "debian-source", "source_package": qt["source_package"],
                                  "source_version": qt["source_version"], "patches": qt["patches"]}})

    for entry, folder, into in qt_components(record, shipped_qt):
        expression = entry.get("LicenseId")
        if not expression and "public domain" in entry.get("License", "").lower():
            # Older attributions (Qt 6.4's md5, sha1) say so in words only.
            expression = PUBLIC_DOMAIN
            licences.setdefault(PUBLIC_DOMAIN, PUBLIC_DOMAIN_TEXT)
        if not expression:
            fail(f"{entry['Id']}: no LicenseId in its attribution")
        texts = texts_of(entry, folder)
        for spdx in licence_ids(expression):
            path = os.path.join(qt_licences, f"{spdx}.txt")
            if spdx in licences:
                continue
            if os.path.isfile(path):
                licences[spdx] = read(path)
            elif texts:
                # Not among Qt's texts: the component's own licence file holds it.
                licences[spdx] = (f"The terms of {spdx}, as {entry['Name']} gives them in its licence file:\n\n"
                                  + "\n\n".join(texts))
            else:
                fail(f"{entry['Id']}: no text of {spdx}, in Qt's LICENSES or its own files")
        version = entry.get("Version", "")
        part = [f"{entry['Name']}{' ' + version if version else ''} [qt:{entry['Id']}], bundled in Qt",
                f"Files: {', '.join(into)}", f"Licence: {expression}"]
        part += [f"Copyright: {line.strip()}" for line in copyright_lines(entry) if line.strip()]
        if entry.get("Homepage"):
            part.append(f"Homepage: {entry['Homepage']}")
        if texts:
            part += [""] + ["\n\n".join(texts)]
        parts.append(part)
        components.append({"id": f"qt:{entry['Id']}", "name": entry["Name"], "version": version,
                           "licence": expression, "files": into, "within": "qt",
                           "copyright": [line.strip() for line in copyright_lines(entry) if line.strip()],
                           "homepage": entry.get("Homepage", ""),
                           "origin": {"kind": "qt-bundled", "qt_version": qt_version}})

    # The compiler's run-time and Qt's catalogue: Debian's packages, their
    # copyright files quoted whole.
    debian_parts = []
    by_package = {}  # libstdc++ and libgcc come from one package: one part
    for name in sorted(runtime):
        base = os.path.basename(name)
        if base not in RUNTIME:
            fail(f"{name}: not a run-time library this script knows the terms of")
        title, expression, marker = RUNTIME[base]
        package = debian_package(runtime[name])
        key = (package["package"], expression)
        if key in by_package:
            part = by_package[key]
            part[0].append(title)
            part[1].append(name)
        else:
            by_package[key] = [[title], [name], expression, marker, package]
    for titles, names, expression, marker, package in by_package.values():
        debian_parts.append((" and ".join(titles), names, expression, marker, package))
    # Linked into every program and library of the folder: no file of its own.
    debian_parts.append((CRT[0], [], CRT[1], CRT[2], debian_package(args.crt)))
    if args.installer_stub:
        debian_parts.append((INSTALLER[0], args.installer_files, INSTALLER[1], INSTALLER[2],
                             debian_package(args.installer_stub)))
    for name, path in catalogue.items():
        package = debian_package(path)
        debian_parts.append((f"Qt's French translations (package {package['package']})", [name],
                             "GPL-3.0-only WITH Qt-GPL-exception-1.0",
                             "License: GPL-3 with Qt-1.0 exception", package))
    copyright_texts = [read(part[4]["copyright_file"]) for part in debian_parts]
    for title, files, expression, marker, package in debian_parts:
        text = read(package["copyright_file"])
        if marker and marker not in text:
            fail(f"{package['copyright_file']} no longer says '{marker}': check the terms of {title}")
        for spdx in licence_ids(expression):
            if spdx in licences:
                continue
            if os.path.isfile(os.path.join(qt_licences, f"{spdx}.txt")):
                licences[spdx] = read(os.path.join(qt_licences, f"{spdx}.txt"))
            elif spdx in DEBIAN_TEXTS:
                licences[spdx] = debian_text(spdx, copyright_texts)
            else:
                fail(f"{title}: no text for {spdx}")
        where = [f"Files: {', '.join(files)}"] if files else ["In: every program and library of this folder"]
        if title == INSTALLER[0]:
            where.append(f"In: the installer, orvanne-tools-{args.version}-windows-x64.exe")
        parts.append([title, *where, f"Licence: {expression}",
                      f"Origin: Debian package {package['package']} {package['version']}"
                      f" (source {package['source_package']} {package['source_version']})",
                      "", f"Its Debian copyright file, whole:", "", text.strip("\n")])
        components.append({"id": f"debian:{package['package']}:{title}", "name": title,
                           "version": package["version"], "licence": expression,
                           "files": files, "written_by_installer": title == INSTALLER[0],
                           "origin": {"kind": "debian", **{k: package[k] for k in
                                      ("package", "version", "source_package", "source_version")}}})

    with open(os.path.join(out, NOTICES), "w", encoding="utf-8", newline="\r\n") as file:
        file.write(f"Orvanne Tools {args.version} for Windows: the software in this folder\n\n")
        file.write("Each part below names files of this folder, their licence (an SPDX expression),\n"
                   "who holds their copyright and where they come from. The full text of each\n"
                   "licence is in the folder LICENSES, one file for each SPDX identifier.\n")
        for part in parts:
            file.write(f"\n{RULE}\n")
            file.write("\n".join(part).rstrip("\n") + "\n")
    for spdx, text in licences.items():
        with open(os.path.join(out, "LICENSES", f"{spdx}.txt"), "w", encoding="utf-8", newline="\r\n") as file:
            file.write(text.rstrip("\n") + "\n")
    with open(os.path.join(out, "notices.json"), "w", encoding="utf-8") as file:
        json.dump({"components": components}, file, indent=2, sort_keys=True, ensure_ascii=False)
        file.write("\n")


# --- check -----------------------------------------------------------------------

def check(args):
    folder = args.folder
    problems = []
    path = os.path.join(folder, NOTICES)
    if not os.path.isfile(path):
        print(f"notices: no {NOTICES} in {folder}", file=sys.stderr)
        return 1
    text = read(path).replace("\r\n", "\n")
    named = set()
    licences_named = set()
    for line in text.splitlines():
        if line.startswith("Files: "):
            named.update(name.strip() for name in line[len("Files: "):].split(","))
        elif line.startswith("Licence: "):
            licences_named.update(licence_ids(line[len("Licence: "):].split(" (")[0]))
    present = []
    for root, _, files in os.walk(folder):
        for name in files:
            relative = os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
            if relative == NOTICES or relative.startswith("LICENSES/"):
                continue
            present.append(relative)
    for relative in sorted(present):
        if relative not in named:
            problems.append(f"{relative} is in the folder, and no part of {NOTICES} names it")
    for spdx in sorted(licences_named):
        if not os.path.isfile(os.path.join(folder, "LICENSES", f"{spdx}.txt")):
            problems.append(f"the licence {spdx} is named, and LICENSES/{spdx}.txt is missing")
    # The components compiled into the Qt DLLs of the folder, by the record.
    records = {}
    # By the DLL's path in the build (bin__Qt6Core.dll.txt) rather than a phony
    # target of the same name, where a record has both.
    for listing in sorted(os.listdir(os.path.join(args.qt_record, "compiled")), key=lambda n: "__" not in n):
        records.setdefault(listing[:-len(".txt")].split("__")[-1].lower(), listing[:-len(".txt")].replace("__", "/"))
    shipped = {relative: records[os.path.basename(relative).lower()] for relative in present
               if relative.lower().endswith(".dll") and os.path.basename(relative).lower() in records}
    if not shipped:
        problems.append("no DLL of the folder is one of the Qt build's")
    for spdx in QT_TEXTS:
        if not os.path.isfile(os.path.join(folder, "LICENSES", f"{spdx}.txt")):
            problems.append(f"Qt is shipped, and LICENSES/{spdx}.txt is missing")
    for entry, _, into in qt_components(args.qt_record, shipped):
        header = f"[qt:{entry['Id']}]"
        start = text.find(header)
        if start < 0:
            problems.append(f"{entry['Name']} ({entry['Id']}) is compiled into {', '.join(into)},"
                            f" and {NOTICES} does not name it")
            continue
        part = text[start:text.find(RULE, start) if RULE in text[start:] else len(text)]
        expected = entry.get("LicenseId") or PUBLIC_DOMAIN
        if f"Licence: {expected}" not in part:
            problems.append(f"{entry['Name']} ({entry['Id']}): its part does not give its licence {expected}")
        for dll in into:
            if dll not in part:
                problems.append(f"{entry['Name']} ({entry['Id']}): its part does not name {dll}")
    for problem in problems:
        print(f"notices: ✗ {problem}", file=sys.stderr)
    if not problems:
        print(f"notices: ✓ {folder}: {len(present)} files, each named; "
              f"{len(licences_named)} licences, each with its text; Qt's compiled-in components named")
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    w = commands.add_parser("write")
    w.add_argument("--qt-record", required=True)
    w.add_argument("--out", required=True)
    w.add_argument("--version", required=True)
    w.add_argument("--program-license", required=True)
    w.add_argument("--program", nargs="+", required=True)
    w.add_argument("--qt", nargs="+", required=True)
    w.add_argument("--runtime", nargs="+", default=[])
    w.add_argument("--catalogue", required=True)
    w.add_argument("--crt", required=True)
    w.add_argument("--installer-stub", help="the NSIS stub the installer is made of")
    w.add_argument("--installer-files", nargs="*", default=[],
                   help="what the installer writes of its own (the uninstaller)")
    c = commands.add_parser("check")
    c.add_argument("--folder", required=True)
    c.add_argument("--qt-record", required=True)
    args = parser.parse_args()
    if args.command == "write":
        write(args)
        return 0
    return check(args)


if __name__ == "__main__":
    sys.exit(main())
