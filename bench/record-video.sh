#!/bin/bash
# The cost of recording the whole show as a video, headless, on two cores:
# wall time against the show's own length, the CPU time of the program and
# its ffmpeg children, and the largest resident size any ffmpeg reached.
#
#   bash bench/record-video.sh [BUILD] [FILE.mp4|.mkv|.webm] [CPUS]
#
# BUILD defaults to build, the file's name to show.mp4 (its ending picks the
# format), CPUS to 0,1 (taskset's list); VIDEO_SCALE=4 in the environment
# records with --video-scale 4. The goal: ten times faster than the show
# plays, ffmpeg under 200 MB.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
name=${2:-show.mp4}
cpus=${3:-0,1}
keys='y,y,2,$,2,2,0,enter,7,5,x,@2600:space,@4000:esc'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/Quordemo.mod" "$work/"
# Every ffmpeg the program starts runs under time(1), which notes its peak.
real=$(command -v ffmpeg)
mkdir "$work/bin"
cat >"$work/bin/ffmpeg" <<EOF
#!/bin/sh
exec /usr/bin/time -a -o "$work/ffmpeg-rss" -f "%M" "$real" "\$@"
EOF
chmod +x "$work/bin/ffmpeg"

cd "$work"
start=$(date +%s.%N)
PATH="$work/bin:$PATH" /usr/bin/time -o "$work/program-time" -f "%U %S" \
  taskset -c "$cpus" "$build/quordemo" --headless --seed 1 --keys "$keys" \
  --frame-log frames --record-video "$name" ${VIDEO_SCALE:+--video-scale "$VIDEO_SCALE"} >/dev/null
end=$(date +%s.%N)

retraces=$(wc -l <frames)
read -r user sys <"$work/program-time"
peak=$(sort -n "$work/ffmpeg-rss" | tail -1)
awk -v s="$start" -v e="$end" -v n="$retraces" -v u="$user" -v k="$sys" -v p="$peak" \
  -v f="$name" -v c="$cpus" 'BEGIN {
    wall = e - s; show = n / (25175000 / (800 * 449));
    printf "%s on CPUs %s: %d retraces, %.1f s of show\n", f, c, n, show;
    printf "wall %.2f s (%.1fx real time), CPU %.2f s user + %.2f s system\n",
           wall, show / wall, u, k;
    printf "ffmpeg peak resident %.0f MB\n", p / 1024;
  }'
ls -l "$work/$name" | awk '{ printf "file %.1f MB\n", $5 / 1e6 }'
