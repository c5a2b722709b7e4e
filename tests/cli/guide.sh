# Every example of the user's guide and of the README, run with the built
# program: each must print exactly the output the document shows.
# GUIDE_UPDATE=1 rewrites the shown outputs in place instead (for a change
# that alters them on purpose; review the difference before committing).
set -u
PARLUNE=${1:?usage: bash $0 path-of-parlune}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "python3 is needed to check the guide"; exit 1; }
exec python3 "$ROOT/tests/cli/guide_examples.py" "$PARLUNE" "$ROOT/docs/guide.md" "$ROOT/README.md"
