#!/usr/bin/env python3
"""Records, beside a freshly built Qt for Windows, what a release owes its users
about it, while the build folder and the source still exist:

  source/                 the corresponding source: Debian's source package as
                          apt-get source gave it (.dsc, original and Debian
                          tarballs), the project's patches, the configure
                          options and the script that built it
  compiled/<dll>.txt      every file that went into each DLL of the build: the
                          sources and headers its objects were compiled from
                          (ninja's inputs and its record of included headers),
                          one a line, as source/<path>, build/<path> or an
                          absolute path (the cross compiler's headers)
  attribution/            Qt's qt_attribution.json files, with the licence and
                          copyright files they name, at their places in the source
  LICENSES/               Qt's licence texts, one per SPDX id
  qt.json                 the source package, its version and the compiler

  qt_record.py --source DIR --build DIR --package-files DIR --script FILE
               --options FILE --out DIR [PATCH...]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys


def ninja(build, *args):
    return subprocess.run(["ninja", "-C", build, "-t", *args], check=True,
                          capture_output=True, text=True).stdout


def parse_deps(text):
    """ninja -t deps: each object, then its dependencies indented below it."""
    deps, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            continue
        if line[0].isspace():
            if current is not None:
                deps[current].append(line.strip())
        else:
            current = line.split(": #deps", 1)[0]
            deps[current] = []
    return deps


def where(path, source, build):
    """A path as the record names it: under the source, under the build, or as is."""
    full = os.path.normpath(path if os.path.isabs(path) else os.path.join(build, path))
    for prefix, root in (("source", source), ("build", build)):
        if full.startswith(root + os.sep):
            return f"{prefix}/{os.path.relpath(full, root)}", full
    return full, full


def record_compiled(source, build, out):
    deps = parse_deps(ninja(build, "deps"))
    # The DLLs the build links (not the phony targets named after them).
    dlls = sorted(target for target, _, rule in
                  (line.partition(": ") for line in ninja(build, "targets", "all").splitlines())
                  if target.endswith(".dll") and rule.strip() != "phony")
    if not dlls:
        sys.exit("qt_record: the build made no DLL")
    os.makedirs(os.path.join(out, "compiled"), exist_ok=True)
    for dll in dlls:
        files = set()
        for item in ninja(build, "inputs", dll).splitlines():
            item = item.strip()
            for path in [item] + deps.get(item, []):
                name, full = where(path, source, build)
                # Objects and libraries are what the files became; phony
                # targets are no files.
                if (os.path.isfile(full) and path not in deps
                        and not full.endswith((".obj", ".o", ".a", ".dll", ".lib"))):
                    files.add(name)
        target = os.path.join(out, "compiled", dll.replace("/", "__") + ".txt")
        with open(target, "w", encoding="utf-8") as listing:
            listing.writelines(f"{name}\n" for name in sorted(files))


def named_files(entry, key):
    value = entry.get(key) or []
    return value if isinstance(value, list) else value.split()


def record_attribution(source, out):
    for folder, _, names in os.walk(source):
        if "qt_attribution.json" not in names:
            continue
        relative = os.path.relpath(folder, source)
        with open(os.path.join(folder, "qt_attribution.json"), encoding="utf-8") as file:
            # Qt's files hold line breaks inside strings, which strict JSON refuses.
            entries = json.loads(file.read(), strict=False)
        wanted = ["qt_attribution.json"]
        for entry in entries if isinstance(entries, list) else [entries]:
            wanted += named_files(entry, "LicenseFile") + named_files(entry, "CopyrightFile")
        for name in wanted:
            path = os.path.normpath(os.path.join(relative, name))
            if path.startswith(".."):
                sys.exit(f"qt_record: {relative}/qt_attribution.json names {name}, outside the source")
            if not os.path.isfile(os.path.join(source, path)):
                # Left out of Debian's source, say: the notices name what is missing
                # only if the component was compiled in.
                print(f"qt_record: {relative}/qt_attribution.json names {name}, which is missing",
                      file=sys.stderr)
                continue
            target = os.path.join(out, "attribution", path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(source, path), target)
    shutil.copytree(os.path.join(source, "LICENSES"), os.path.join(out, "LICENSES"))


def record_source(args):
    target = os.path.join(args.out, "source")
    os.makedirs(os.path.join(target, "patches"))
    package_files = sorted(name for name in os.listdir(args.package_files)
                           if name.endswith(".dsc") or ".orig.tar." in name or ".debian.tar." in name)
    if not any(name.endswith(".dsc") for name in package_files):
        sys.exit(f"qt_record: no .dsc in {args.package_files}")
    for name in package_files:
        shutil.copyfile(os.path.join(args.package_files, name), os.path.join(target, name))
    for patch in args.patches:
        shutil.copyfile(patch, os.path.join(target, "patches", os.path.basename(patch)))
    shutil.copyfile(args.script, os.path.join(target, "build_qt.sh"))
    shutil.copyfile(args.options, os.path.join(target, "configure-options.txt"))
    changelog = os.path.join(args.source, "debian", "changelog")
    version = subprocess.run(["dpkg-parsechangelog", "-l", changelog, "-SVersion"],
                             check=True, capture_output=True, text=True).stdout.strip()
    package = subprocess.run(["dpkg-parsechangelog", "-l", changelog, "-SSource"],
                             check=True, capture_output=True, text=True).stdout.strip()
    options = open(args.options, encoding="utf-8").read().splitlines()
    compiler = next((option.split("=", 1)[1] for option in options
                     if option.startswith("-DCMAKE_CXX_COMPILER=")), "")
    compiler_version = subprocess.run([compiler, "--version"], check=True, capture_output=True,
                                      text=True).stdout.splitlines()[0] if compiler else ""
    with open(os.path.join(args.out, "qt.json"), "w", encoding="utf-8") as file:
        json.dump({"source_package": package, "source_version": version,
                   "upstream_version": version.split("+")[0].split("-")[0],
                   "package_files": package_files,
                   "patches": sorted(os.path.basename(patch) for patch in args.patches),
                   "compiler": compiler_version}, file, indent=2, sort_keys=True)
        file.write("\n")


def main():
    parser = argparse.ArgumentParser()
    for name in ("source", "build", "package-files", "script", "options", "out"):
        parser.add_argument(f"--{name}", required=True)
    parser.add_argument("patches", nargs="*")
    args = parser.parse_args()
    args.source = os.path.normpath(os.path.abspath(args.source))
    args.build = os.path.normpath(os.path.abspath(args.build))
    if os.path.exists(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out)
    record_compiled(args.source, args.build, args.out)
    record_attribution(args.source, args.out)
    record_source(args)


if __name__ == "__main__":
    main()
