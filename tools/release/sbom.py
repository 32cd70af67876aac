#!/usr/bin/env python3
"""The bill of materials of one of a release's downloads, in CycloneDX 1.5 JSON:
what is inside it (the program, and for Windows the libraries it ships, with
their versions, licences and origins), the SHA-256 of every file it installs,
and for a Debian package the packages it depends on, at the versions installed
where it was built.

  sbom.py source  <archive.tar.xz> --version V --commit C --url URL --out FILE
  sbom.py deb     <package.deb>    --commit C --url URL --out FILE
  sbom.py windows <zip> <installer> --notices notices.json --qt-record DIR
                  --version V --commit C --url URL --out FILE

Everything it records of time is SOURCE_DATE_EPOCH, and its serial number is
drawn from its content: the same download gives the same bill, byte for byte.
"""
import argparse
import datetime
import hashlib
import io
import json
import os
import subprocess
import sys
import tarfile
import uuid
import zipfile
from urllib.parse import quote

PROGRAM = "orvanne-tools"
NAMESPACE = uuid.UUID("5b7c8a52-4f1e-4d6e-9a3b-0f2c6e1d7a90")


def fail(message):
    sys.exit(f"sbom: {message}")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def file_component(name, digest):
    return {"type": "file", "bom-ref": f"file:{name}", "name": name,
            "hashes": [{"alg": "SHA-256", "content": digest}]}


def licences(expression):
    return [{"expression": expression}]


def debian_purl(package, version, arch=None, distro=None):
    qualifiers = []
    if arch:
        qualifiers.append(f"arch={arch}")
    if distro:
        qualifiers.append(f"distro={distro}")
    return f"pkg:deb/debian/{package}@{quote(version, safe='')}" + (f"?{'&'.join(qualifiers)}" if qualifiers else "")


def program(version, commit, url, licence="MIT"):
    return {"type": "application", "bom-ref": PROGRAM, "name": PROGRAM, "version": version,
            "description": "Orvanne Tools, a home-loan estimator in French",
            "licenses": licences(licence),
            "purl": f"pkg:generic/{PROGRAM}@{quote(version, safe='')}",
            "externalReferences": [{"type": "vcs", "url": url}],
            "pedigree": {"commits": [{"uid": commit, "url": url}]}}


def distribution(path):
    return {"type": "distribution", "url": os.path.basename(path),
            "comment": "the download this bill describes",
            "hashes": [{"alg": "SHA-256", "content": sha256_of(path)}]}


def bill(name, component, components, dependencies, downloads):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch or not epoch.isdigit():
        fail("SOURCE_DATE_EPOCH must be set to the release's time (a number of seconds)")
    moment = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
    component = dict(component)
    component["externalReferences"] = component.get("externalReferences", []) + [distribution(d) for d in downloads]
    document = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.5",
        "version": 1,
        "metadata": {
            "timestamp": moment.strftime("%Y-%m-%dT%H:%M:%SZ"),
            "tools": {"components": [{"type": "application", "name": "tools/release/sbom.py",
                                      "version": component["version"]}]},
            "component": component,
            "properties": [{"name": "orvanne:download", "value": name}],
        },
        "components": sorted(components, key=lambda c: (c["type"] != "library", c["bom-ref"])),
        "dependencies": sorted(dependencies, key=lambda d: d["ref"]),
    }
    # The serial number is the content's own: a new bill only when something changed.
    content = json.dumps(document, sort_keys=True, ensure_ascii=False).encode()
    document["serialNumber"] = f"urn:uuid:{uuid.uuid5(NAMESPACE, sha256(content))}"
    return document


# --- The source archive ----------------------------------------------------------

def source(args):
    files = []
    with tarfile.open(args.archive) as archive:
        for member in archive:
            if member.isfile():
                files.append(file_component(member.name, sha256(archive.extractfile(member).read())))
    if not files:
        fail(f"{args.archive} holds no file")
    root = program(args.version, args.commit, args.url)
    return bill(os.path.basename(args.archive), root, files,
                [{"ref": PROGRAM, "dependsOn": []}], [args.archive])


# --- A Debian package --------------------------------------------------------------

def control(deb, field):
    return subprocess.run(["dpkg-deb", "-f", deb, field], check=True, capture_output=True,
                          text=True).stdout.strip()


def installed(package):
    """The version and architecture of a package installed here, or None."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}\t${Version}\t${Architecture}", package],
                            capture_output=True, text=True)
    if result.returncode != 0 or not result.stdout.startswith("ii"):
        return None
    _, version, arch = result.stdout.split("\t")
    return version, arch


def deb(args):
    version = control(args.deb, "Version")
    distro = "debian-" + open("/etc/debian_version").read().split(".")[0].strip()
    files = []
    tar_bytes = subprocess.run(["dpkg-deb", "--fsys-tarfile", args.deb], check=True,
                               capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar_bytes)) as archive:
        for member in archive:
            if member.isfile():
                name = "/" + os.path.normpath(member.name).lstrip("./")
                files.append(file_component(name, sha256(archive.extractfile(member).read())))
    depends = []
    needed = []
    for clause in control(args.deb, "Depends").split(","):
        clause = clause.strip()
        if not clause:
            continue
        # The first alternative that is installed is the one the build saw.
        for alternative in clause.split("|"):
            package = alternative.split("(")[0].strip().split(":")[0]
            found = installed(package)
            if found:
                break
        else:
            fail(f"{args.deb} depends on {clause}, which is not installed here")
        package_version, arch = found
        ref = f"deb:{package}"
        needed.append(ref)
        depends.append({"type": "library", "bom-ref": ref, "name": package, "version": package_version,
                        "scope": "required",
                        "description": f"a Debian package this one depends on ({clause}), not inside it: "
                                       "the version installed where it was built",
                        "purl": debian_purl(package, package_version, arch, distro)})
    root = program(version, args.commit, args.url)
    root["purl"] = debian_purl(control(args.deb, "Package"), version, control(args.deb, "Architecture"), distro)
    return bill(os.path.basename(args.deb), root, depends + files,
                [{"ref": PROGRAM, "dependsOn": sorted(needed)}]
                + [{"ref": ref, "dependsOn": []} for ref in sorted(needed)], [args.deb])


# --- The Windows files ----------------------------------------------------------------

def windows(args):
    with open(args.notices, encoding="utf-8") as file:
        parts = json.load(file)["components"]
    files = []
    with zipfile.ZipFile(args.zip) as archive:
        names = sorted(info.filename for info in archive.infolist() if not info.is_dir())
        # The zip holds one folder; the installer installs what is inside it.
        tops = {name.split("/", 1)[0] for name in names}
        top = tops.pop() if len(tops) == 1 and all("/" in name for name in names) else ""
        for name in names:
            files.append(file_component(os.path.relpath(name, top) if top else name,
                                        sha256(archive.read(name))))
    listed = {component["name"] for component in files}
    components, dependencies, bundled, on_program = [], [], [], []
    root = None
    for part in parts:
        for name in part["files"]:
            # The uninstaller is written by the installer when it runs.
            if name not in listed and not part.get("written_by_installer"):
                fail(f"the notices name {name}, which the zip does not hold")
        origin = part["origin"]
        if origin["kind"] == "program":
            root = program(args.version, args.commit, args.url, part["licence"])
            continue
        component = {"type": "library", "bom-ref": part["id"], "name": part["name"],
                     "version": part["version"] or "unknown", "licenses": licences(part["licence"])}
        if part["files"]:
            component["properties"] = [{"name": "orvanne:file", "value": name} for name in part["files"]]
        if origin["kind"] == "debian":
            component["purl"] = debian_purl(origin["package"], origin["version"], "all")
            component["description"] = (f"from the Debian package {origin['package']} {origin['version']}, "
                                        f"source {origin['source_package']} {origin['source_version']}")
            on_program.append(part["id"])
        elif origin["kind"] == "debian-source":
            component["name"] = "qtbase"
            component["purl"] = debian_purl(origin["source_package"], origin["source_version"], "source")
            component["description"] = (f"Qt {part['version']}, built from Debian's source package "
                                        f"{origin['source_package']} {origin['source_version']}, modified")
            if not args.qt_record:
                fail("the notices name Qt: give --qt-record, the record of its build")
            component["pedigree"] = {
                "ancestors": [{"type": "library", "bom-ref": "qt-debian-source", "name": origin["source_package"],
                               "version": origin["source_version"],
                               "purl": debian_purl(origin["source_package"], origin["source_version"], "source")}],
                "patches": [{"type": "unofficial", "diff": {"text": {
                    "contentType": "text/x-diff",
                    "content": open(os.path.join(args.qt_record, "source", "patches", patch), encoding="utf-8").read()}}}
                    for patch in origin["patches"]]}
            on_program.append(part["id"])
        elif origin["kind"] == "qt-bundled":
            component["description"] = f"bundled in Qt {origin['qt_version']}, compiled into its libraries"
            if part.get("copyright"):
                component["copyright"] = "\n".join(part["copyright"])
            if part.get("homepage"):
                component["externalReferences"] = [{"type": "website", "url": part["homepage"]}]
            bundled.append(part["id"])
        else:
            fail(f"{part['id']}: unknown origin {origin['kind']}")
        components.append(component)
    if root is None:
        fail("the notices do not name the program")
    dependencies.append({"ref": PROGRAM, "dependsOn": sorted(on_program)})
    for ref in on_program:
        dependencies.append({"ref": ref, "dependsOn": sorted(bundled) if ref == "qt" else []})
    dependencies += [{"ref": ref, "dependsOn": []} for ref in bundled]
    return bill(os.path.basename(args.zip), root, components + files, dependencies, [args.zip, args.installer])


def main():
    parser = argparse.ArgumentParser()
    kinds = parser.add_subparsers(dest="kind", required=True)
    for kind in ("source", "deb", "windows"):
        sub = kinds.add_parser(kind)
        if kind == "source":
            sub.add_argument("archive")
        elif kind == "deb":
            sub.add_argument("deb")
        else:
            sub.add_argument("zip")
            sub.add_argument("installer")
            sub.add_argument("--notices", required=True)
            sub.add_argument("--qt-record", help="the record of Qt's build, for its patches")
        if kind != "deb":
            sub.add_argument("--version", required=True)
        sub.add_argument("--commit", required=True)
        sub.add_argument("--url", required=True)
        sub.add_argument("--out", required=True)
    args = parser.parse_args()
    document = {"source": source, "deb": deb, "windows": windows}[args.kind](args)
    with open(args.out, "w", encoding="utf-8") as file:
        json.dump(document, file, indent=2, ensure_ascii=False)
        file.write("\n")


if __name__ == "__main__":
    main()
