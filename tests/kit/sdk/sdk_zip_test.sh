#!/usr/bin/env bash
# The Windows SDK zip, made by CPack from the Windows build BUILD and
# checked as an integrator would meet it (tests/kit/sdk/CMakeLists.txt
# passes the tools in the environment):
#   - it holds exactly the listed files, in one folder named like the zip;
#   - each shipped binary is stripped, links to its debug/<file>.debug,
#     imports only system DLLs and carries the kit's version resource;
#   - each MSVC import library maps every decorated name of the headers
#     (_Name@N) to the plain export of the right DLL, the mingw ones too;
#   - programs built from the zip's include/ and lib/ alone (mingw-w64;
#     clang for i686-pc-windows-msvc with lld-link; the C sample by its
#     build line) find the exports under Wine and see no unit;
#   - the zip's programs answer --version, and its web bridge, started
#     from a folder holding only bin/, serves its status with the device
#     library bound and no unit.
#   sdk_zip_test.sh BUILD TEST_SOURCE
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-sdk.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "sdk_zip: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "make the zip"
"$CPACK" --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
zip=$work/package/$SDK_NAME.zip
[ -f "$zip" ] || fail "no $SDK_NAME.zip"
(cd "$work" && unzip -q "$zip")
sdk=$work/$SDK_NAME

step "contents"
binaries="VelmoraDll.dll Carvell.dll Scalio.dll VelmoraDemo.exe carvell.exe velmora-scan.exe velmora-bridge.exe"
expected=(LICENSE CHANGELOG.md README.txt bin/Velmora.chm
  include/VelmoraDll.h include/Carvell.h include/Scalio.h include/BitmapImage.h include/VelmoraCall.h
  samples/c/velmora_sample.c samples/csharp/VelmoraSample.cs samples/csharp/VelmoraSample.exe.config
  samples/python/velmora_sample.py)
for binary in $binaries; do expected+=("bin/$binary" "debug/$binary.debug"); done
for library in VelmoraDll Carvell Scalio; do expected+=("lib/$library.lib" "lib/lib$library.dll.a"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$sdk" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the zip does not hold exactly the listed files (< expected, > in the zip)"
[ "$(unzip -Z1 "$zip" | grep -v "^$SDK_NAME/" | wc -l)" = 0 ] || fail "entries outside the folder $SDK_NAME/"
(cd "$sdk" && find . -type f -printf '%10s  %P\n' | sort -k2)

step "binaries: stripped, debug links, system DLLs only, version resources"
system_dlls='^(KERNEL32|USER32|GDI32|SHELL32|ADVAPI32|COMCTL32|COMDLG32|OLE32|msvcrt|WS2_32|MSWSOCK|bcrypt)\.dll$'
for binary in $binaries; do
  file=$sdk/bin/$binary
  sections=$("$OBJDUMP" -h "$file")
  ! grep -q ' \.debug_' <<<"$sections" || fail "$binary keeps debug sections"
  "$OBJCOPY" --dump-section .gnu_debuglink="$work/link" "$file" "$work/dumped" 2>/dev/null &&
    [ "$(tr '\0' '\n' <"$work/link" | head -n1)" = "$binary.debug" ] || fail "$binary has no debug link to $binary.debug"
  grep -q ' \.debug_info' <<<"$("$OBJDUMP" -h "$sdk/debug/$binary.debug")" || fail "debug/$binary.debug holds no debug information"
  while read -r dll; do
    [[ $dll =~ $system_dlls ]] || fail "$binary imports $dll, which is not a system DLL"
  done < <("$OBJDUMP" -p "$file" | sed -n 's/^\s*DLL Name: //p')
  "$CMAKE" -DWINDRES="$WINDRES" -DBINARY="$file" -DVERSION="$VERSION" -P "$VERSION_CHECK" >/dev/null ||
    fail "$binary: version resource"
  echo "$binary: stripped, imports $("$OBJDUMP" -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done

step "import libraries"
IFS=: read -r -a def_files <<<"$DEF_FILES"
for def in "${def_files[@]}"; do
  library=$(basename "$def" .def)
  mingw=$("$NM" "$sdk/lib/lib$library.dll.a")
  msvc=$("$LLVM_READOBJ" "$sdk/lib/$library.lib")
  while read -r plain decorated; do
    # A COFF short import: the DLL's name, the undecorating name type
    # (the plain name is imported) and the decorated symbols.
    awk -v dll="$library.dll" -v symbol="_$decorated" '
      /^File: / { file = $2 } /^Name type: / { type = $3 }
      /^Symbol: / && $2 == symbol && file == dll && type == "undecorate" { found = 1 }
      END { exit !found }' <<<"$msvc" || fail "$library.lib: _$decorated does not import $plain from $library.dll"
    grep -q " T _$decorated\$" <<<"$mingw" && grep -q " I __imp__$decorated\$" <<<"$mingw" ||
      fail "lib$library.dll.a lacks _$decorated"
    echo "$library: _$decorated -> $library.dll!$plain"
  done < <(sed -n 's/^\s*\([A-Za-z_][A-Za-z0-9_]*\)\s*=\s*\([A-Za-z_][A-Za-z0-9_]*@[0-9]*\).*/\1 \2/p' "$def")
done

# run_wine DIR EXE: runs a Windows program in DIR, where the zip's DLLs
# are copied beside it, as an integrator ships them.
run_wine() {
  cp "$sdk"/bin/*.dll "$1/"
  (cd "$1" && "$WINE" "$2" 2>/dev/null | tr -d '\r')
}

step "a mingw-w64 consumer of the zip"
mkdir "$work/mingw"
cp "$source/mingw_consumer.c" "$work/mingw/"
(cd "$work/mingw" && "$MINGW_CC" -Wall -Werror -I"$sdk/include" mingw_consumer.c -L"$sdk/lib" \
  -lVelmoraDll -lCarvell -lScalio -o consumer.exe) || fail "the mingw consumer does not link against the zip"
out=$(run_wine "$work/mingw" consumer.exe) || fail "the mingw consumer under Wine: $out"
[ "$out" = "open 0 close 1 carvell 0 scalio 0" ] || fail "the mingw consumer saw: $out"
echo "mingw consumer: $out"

step "an MSVC-style consumer: clang --target=i686-pc-windows-msvc, lld-link, the .lib files"
mkdir "$work/msvc"
cp "$source/msvc_consumer.c" "$work/msvc/"
printf 'LIBRARY KERNEL32.dll\nEXPORTS\n  GetStdHandle@4\n  WriteFile@20\n  ExitProcess@4\n' >"$work/msvc/kernel32.def"
(cd "$work/msvc" &&
  "$LLVM_DLLTOOL" -m i386 -d kernel32.def -l kernel32.lib -k &&
  "$CLANG" --target=i686-pc-windows-msvc -ffreestanding -O2 -Wall -Werror -I"$sdk/include" -c msvc_consumer.c -o consumer.obj &&
  "$LLD_LINK" /nologo /entry:ConsumerStart /subsystem:console /nodefaultlib /out:consumer.exe consumer.obj \
    "$sdk/lib/VelmoraDll.lib" "$sdk/lib/Carvell.lib" "$sdk/lib/Scalio.lib" kernel32.lib) ||
  fail "the MSVC-style consumer does not link against the zip's .lib files"
imports=$("$LLVM_READOBJ" --coff-imports "$work/msvc/consumer.exe" |
  awk '/Name: /{dll=$2} /Symbol: /{print dll "!" $2}' | sort | tr '\n' ' ')
[ "$imports" = "Carvell.dll!Carvell KERNEL32.dll!ExitProcess KERNEL32.dll!GetStdHandle KERNEL32.dll!WriteFile Scalio.dll!ScalioFileMode VelmoraDll.dll!CloseUSBPort VelmoraDll.dll!OpenUSBPort " ] ||
  fail "the MSVC-style consumer imports: $imports"
echo "MSVC-style consumer imports: $imports"
out=$(run_wine "$work/msvc" consumer.exe) || fail "the MSVC-style consumer under Wine: $out"
[ "$out" = "open 0 close 1 carvell 0 scalio 0" ] || fail "the MSVC-style consumer saw: $out"
echo "MSVC-style consumer: $out"

step "the C sample by its mingw-w64 build line, and the zip's programs"
cp -r "$sdk/samples/c" "$work/sample"
(cd "$work/sample" && "$MINGW_CC" -I"$sdk/include" velmora_sample.c -L"$sdk/lib" -lVelmoraDll -o velmora_sample.exe) ||
  fail "the C sample does not build from the zip"
status=0
out=$(run_wine "$work/sample" velmora_sample.exe) || status=$?
[ "$status" = 1 ] && grep -qx "OpenUSBPort: 0" <<<"$out" && grep -q "^OpenUSBPort failed" <<<"$out" &&
  grep -qx "CloseUSBPort: 1" <<<"$out" || fail "the C sample without a unit (status $status): $out"
echo "C sample without a unit: $(tr '\n' ';' <<<"$out")"
mkdir "$work/programs"
cp "$sdk"/bin/* "$work/programs/"
for program in carvell velmora-scan VelmoraDemo velmora-bridge; do
  out=$(cd "$work/programs" && "$WINE" "$program.exe" --version 2>/dev/null | tr -d '\r')
  [ "$out" = "$program $VERSION" ] || fail "$program.exe --version from the zip: $out"
done
status=0
out=$(cd "$work/programs" && "$WINE" velmora-scan.exe 2>&1 | tr -d '\r') || status=$?
grep -q "opening the unit failed: no unit answers" <<<"$out" || fail "velmora-scan.exe without a unit: $out"
echo "velmora-scan.exe without a unit: $out"

step "the zip's web bridge under Wine"
bridge_log=$work/bridge.log
(cd "$work/programs" && exec "$WINE" velmora-bridge.exe --port 0) >"$bridge_log" 2>&1 &
bridge_pid=$!
trap '[ -z "$bridge_pid" ] || kill "$bridge_pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 300); do grep -q ' ready' "$bridge_log" && break; sleep 0.1; done
port=$(sed -n 's|^velmora-bridge: listening on http://127\.0\.0\.1:\([0-9]*\)/\r*$|\1|p' "$bridge_log")
[ -n "$port" ] || { cat "$bridge_log"; fail "velmora-bridge.exe from the zip did not start"; }
status_text=$(curl -s --max-time 20 "http://127.0.0.1:$port/api/v1/status") || fail "no answer from the zip's bridge"
grep -q '"libraryBound": *true' <<<"$status_text" && grep -q '"portOpen": *false' <<<"$status_text" ||
  fail "the zip's bridge reports: $status_text"
kill -INT "$bridge_pid"
status=0
wait "$bridge_pid" || status=$?
bridge_pid=""
[ "$status" = 0 ] && grep -q '^velmora-bridge: stopped' "$bridge_log" ||
  { cat "$bridge_log"; fail "the zip's bridge did not stop cleanly on Ctrl+C (status $status)"; }
echo "velmora-bridge.exe from the zip: $(grep -o '"libraryBound":[a-z]*,"portOpen":[a-z]*' <<<"$status_text")"
echo "sdk_zip: passed"
