"""What the cross-built Windows programs carry, read back from the .exe files themselves: the
manifest, the version information, unzrp.exe's icon, and the DLLs they import.

  windows_programs_test.py CASE UNZRP_EXE ZRP_EXE VERSION LICENSE OBJDUMP

CASE is Manifest, VersionInformation, Icon, Imports, Header or LoadConfiguration. The resources
are read with wrestool and icotool (Debian: icoutils), the import table with the cross
toolchain's objdump, the PE header and the load configuration from the file's bytes. A case that
finds nothing to check exits with 77, which CTest shows as skipped.
"""

import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

CASE, UNZRP, ZRP, VERSION, LICENSE, OBJDUMP = sys.argv[1:7]
PROGRAMS = {"unzrp.exe": UNZRP, "zrp.exe": ZRP}

# The DLLs a program of ours may import: parts of every Windows 10 and 11, which Windows takes
# from System32 whatever the search (they are known DLLs), or for comctl32 from the side-by-side
# store the manifest names. msvcrt.dll is the C runtime mingw-w64 builds against; the C++ runtime
# and the threads library are linked in, so no DLL of the toolchain's may appear.
SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
               "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "shell32.dll",
               "shlwapi.dll", "user32.dll"}

failures = []


def Check(what, holds):
    if not holds:
        failures.append(what)


def Resource(program, kind):
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", PROGRAMS[program]],
                          check=True, capture_output=True).stdout


def CheckManifest(program):
    # Windows refuses to start a program whose manifest is not well-formed XML.
    root = ElementTree.fromstring(Resource(program, 24))
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
          "compatibility": "urn:schemas-microsoft-com:compatibility.v1",
          "s2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
          "s2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
    settings = "v3:application/v3:windowsSettings/"

    def Text(path):
        found = root.find(path, ns)
        return None if found is None else found.text

    Check(f"{program}: Common Controls 6", root.find(
        "v1:dependency/v1:dependentAssembly/v1:assemblyIdentity"
        "[@name='Microsoft.Windows.Common-Controls'][@version='6.0.0.0']", ns) is not None)
    Check(f"{program}: asInvoker", root.find(
        "v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel"
        "[@level='asInvoker']", ns) is not None)
    Check(f"{program}: Windows 10 and 11", root.find(
        "compatibility:compatibility/compatibility:application/compatibility:supportedOS"
        "[@Id='{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}']", ns) is not None)
    Check(f"{program}: PerMonitorV2", Text(settings + "s2016:dpiAwareness") == "PerMonitorV2")
    Check(f"{program}: per-monitor before 1607", Text(settings + "s2005:dpiAware") == "true/pm")
    Check(f"{program}: longPathAware", Text(settings + "s2016:longPathAware") == "true")


def VersionBlocks(data, offset, end):
    """The blocks of a VS_VERSIONINFO tree from offset to end: (key, value, children) each."""
    blocks = []
    while offset < end:
        length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
        block_end = offset + length
        at = offset + 6
        key_end = at
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at:key_end].decode("utf-16-le")
        at = (key_end + 2 + 3) & ~3
        size = value_length * 2 if is_text else value_length
        value = data[at:at + size]
        value = value.decode("utf-16-le").rstrip("\0") if is_text else value
        children = VersionBlocks(data, (at + size + 3) & ~3, block_end)
        blocks.append((key, value, children))
        offset = (block_end + 3) & ~3
    return blocks


def CheckVersionInformation(program):
    data = Resource(program, 16)
    [(key, fixed, children)] = VersionBlocks(data, 0, len(data))
    Check(f"{program}: VS_VERSION_INFO", key == "VS_VERSION_INFO")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    numbers = tuple(int(n) for n in VERSION.split(".")) + (0,)
    Check(f"{program}: fixed information", signature == 0xFEEF04BD)
    for name, (ms, ls) in {"file": (file_ms, file_ls), "product": (product_ms, product_ls)}.items():
        Check(f"{program}: {name} version", (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF) == numbers)
    strings = {}
    for key, _, tables in children:
        if key == "StringFileInfo":
            for _, _, entries in tables:
                strings.update({entry: value for entry, value, _ in entries})
    with open(LICENSE, encoding="utf-8") as license_file:
        copyright_line = next(line.strip() for line in license_file if line.startswith("Copyright "))
    expected = {"ProductName": "unzrp", "ProductVersion": VERSION, "FileVersion": VERSION,
                "OriginalFilename": program, "LegalCopyright": copyright_line,
                "CompanyName": "unzrp developers"}
    for entry, value in expected.items():
        Check(f"{program}: {entry} is {strings.get(entry)!r}, not {value!r}",
              strings.get(entry) == value)
    Check(f"{program}: a file description", strings.get("FileDescription", "").startswith(
        program.removesuffix(".exe") + ": "))


def CheckIcon():
    with tempfile.TemporaryDirectory() as scratch:
        icon = f"{scratch}/unzrp.ico"
        subprocess.run(["wrestool", "-x", "--type=14", "-o", icon, UNZRP], check=True)
        listed = subprocess.run(["icotool", "-l", icon], check=True, capture_output=True,
                                text=True).stdout
    sizes = sorted(int(width) for width in re.findall(r"--width=(\d+)", listed))
    # Windows picks 16, 20, 24 and 32 for lists and title bars at 100 to 200 % scaling, 32 to 64
    # for the desktop; what it has to scale instead is blurred.
    wanted = [16, 20, 24, 32, 40, 48, 64, 256]
    Check(f"unzrp.exe's icon in {wanted} pixels, not {sizes}", sizes == wanted)
    Check("unzrp.exe's icon in 32-bit colour", set(re.findall(r"--bit-depth=(\d+)", listed)) == {"32"})


def Imports(program):
    """Each DLL the program imports, with the names it imports from it."""
    dump = subprocess.run([OBJDUMP, "-p", PROGRAMS[program]], check=True, capture_output=True,
                          text=True).stdout
    imports = {}
    names = None
    for line in dump.splitlines():
        dll = re.match(r"\s*DLL Name: (\S+)", line)
        if dll:
            names = imports.setdefault(dll.group(1).lower(), set())
        elif names is not None and (name := re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)$", line)):
            names.add(name.group(1))
        elif not line.strip():
            names = None
    return imports


def CheckImports(program):
    imports = Imports(program)
    Check(f"{program} imports DLLs that are not Windows' own: {sorted(set(imports) - SYSTEM_DLLS)}",
          set(imports) <= SYSTEM_DLLS)
    # Called first thing, so that no DLL is ever taken from the program's folder.
    Check(f"{program} imports SetDefaultDllDirectories",
          "SetDefaultDllDirectories" in imports.get("kernel32.dll", set()))


def OptionalHeader(program):
    """The PE optional header's bytes, the file's bytes and where the PE header starts."""
    with open(PROGRAMS[program], "rb") as exe:
        data = exe.read()
    pe, = struct.unpack_from("<I", data, 0x3C)
    Check(f"{program}: a PE file", data[pe:pe + 4] == b"PE\0\0")
    size, = struct.unpack_from("<H", data, pe + 20)
    header = data[pe + 24:pe + 24 + size]
    Check(f"{program}: a 64-bit program", header[:2] == b"\x0b\x02")
    return header, data, pe


TERMINAL_SERVER_AWARE = 0x8000
LOAD_CONFIG_TABLE = 10
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800


def CheckHeader(program):
    header, _, _ = OptionalHeader(program)
    characteristics, = struct.unpack_from("<H", header, 70)
    Check(f"{program}: aware of Terminal Services", characteristics & TERMINAL_SERVER_AWARE)


def LoadConfiguration(program):
    """The program's load configuration directory, or None when it has none."""
    header, data, pe = OptionalHeader(program)
    rva, size = struct.unpack_from("<II", header, 112 + 8 * LOAD_CONFIG_TABLE)
    if rva == 0:
        return None
    count, = struct.unpack_from("<H", data, pe + 6)
    sections = pe + 24 + len(header)
    for n in range(count):
        _, virtual_size, address, _, raw = struct.unpack_from("<8sIIII", data, sections + 40 * n)
        if address <= rva < address + virtual_size:
            return data[raw + rva - address:raw + rva - address + size]
    Check(f"{program}: the load configuration in no section", False)
    return None


def CheckLoadConfiguration(program):
    directory = LoadConfiguration(program)
    if directory is None:
        return False
    # DependentLoadFlags: the DLLs that the program's imports import come from System32 alone.
    Check(f"{program}: a load configuration that holds DependentLoadFlags", len(directory) >= 0x50)
    flags, = struct.unpack_from("<H", directory, 0x4E)
    Check(f"{program}: DependentLoadFlags {flags:#x}", flags == LOAD_LIBRARY_SEARCH_SYSTEM32)
    return True


if CASE == "Manifest":
    for program in PROGRAMS:
        CheckManifest(program)
elif CASE == "VersionInformation":
    for program in PROGRAMS:
        CheckVersionInformation(program)
elif CASE == "Icon":
    CheckIcon()
elif CASE == "Imports":
    for program in PROGRAMS:
        CheckImports(program)
elif CASE == "Header":
    for program in PROGRAMS:
        CheckHeader(program)
elif CASE == "LoadConfiguration":
    if not all([CheckLoadConfiguration(program) for program in PROGRAMS]) and not failures:
        print("the linker made no load configuration directory", file=sys.stderr)
        sys.exit(77)
else:
    sys.exit(f"no case {CASE}")
for failure in failures:
    print(f"FAIL: {failure}", file=sys.stderr)
sys.exit(1 if failures else 0)
