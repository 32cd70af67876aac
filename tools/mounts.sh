# shellcheck shell=bash
# Sourced by tools/test_on_debian.sh: what is mounted under a folder, and its
# removal only once nothing is. A bind mount of a folder of the same file system
# (the cache of Qt for Windows, a release's output) is on the same device, so
# `rm --one-file-system` would go into it and delete what it shows.

# Prints every mount point at or under the folder, one a line, deepest last
# order not promised. findmnt's raw output writes a space as \x20 (and any other
# unusual byte as \xNN): each is decoded before it is compared, so a folder
# whose name has spaces is found too.
orvanne_mounts_under() {
  local folder="$1" target
  findmnt -rn -o TARGET | while IFS= read -r target; do
    target="$(printf '%b' "$target")"
    if [ "$target" = "$folder" ] || [[ "$target" == "$folder/"* ]]; then
      printf '%s\n' "$target"
    fi
  done
}

# Unmounts everything mounted at or under the folder, the deepest first
# (lazily: a process still inside does not keep it). Fails if any remains.
orvanne_unmount_under() {
  local folder="$1" target
  orvanne_mounts_under "$folder" | sort -r | while IFS= read -r target; do
    umount -l "$target" || echo "cannot unmount $target" >&2
  done
  [ -z "$(orvanne_mounts_under "$folder")" ]
}

# Deletes the folder, unless something is still mounted in it: then it says so,
# deletes nothing and fails.
orvanne_remove_unmounted() {
  local folder="$1" left
  left="$(orvanne_mounts_under "$folder")"
  if [ -n "$left" ]; then
    echo "still mounted under $folder, so it is left in place:" >&2
    printf '%s\n' "$left" >&2
    return 1
  fi
  rm -rf --one-file-system -- "$folder"
}

# Ends, at once, every process whose root directory is the folder or lies under
# it (what a chroot left running), and says how many there were, after the
# name given: orvanne_end_processes_in <folder> <who says it>.
orvanne_end_processes_in() {
  local folder="$1" who="$2" pids=() proc link
  for proc in /proc/[0-9]*; do
    link="$(readlink "$proc/root" 2>/dev/null)" || continue
    if [ "$link" = "$folder" ] || [[ "$link" == "$folder/"* ]]; then pids+=("${proc#/proc/}"); fi
  done
  if [ "${#pids[@]}" -gt 0 ]; then
    echo "$who: ending ${#pids[@]} processes left in $folder"
    kill -KILL "${pids[@]}" 2>/dev/null || true
    sleep 1
  fi
}
