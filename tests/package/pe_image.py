"""A small reader of 32-bit Windows images (PE/COFF): headers, exports,
imports and resources, enough to check what the package ships.

Layouts from Microsoft's "PE Format" documentation; every offset is checked
against the file's size before it is read.
"""

import struct

MACHINE_I386 = 0x014C
MAGIC_PE32 = 0x010B
FILE_DLL = 0x2000
FILE_32BIT_MACHINE = 0x0100
SUBSYSTEM_GUI = 2
SUBSYSTEM_CONSOLE = 3
DIR_EXPORT, DIR_IMPORT, DIR_RESOURCE = 0, 1, 2
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class FormatError(Exception):
    pass


class PeImage:
    def __init__(self, data):
        self.data = data
        if self._read("<2s", 0)[0] != b"MZ":
            raise FormatError("no MZ header")
        pe = self._read("<I", 0x3C)[0]
        if self._read("<4s", pe)[0] != b"PE\0\0":
            raise FormatError("no PE signature")
        (self.machine, sections, _, _, _, optional_size, self.characteristics) = self._read("<HHIIIHH", pe + 4)
        opt = pe + 24
        self.magic = self._read("<H", opt)[0]
        if self.magic != MAGIC_PE32:
            raise FormatError("not a PE32 image (optional header magic %#x)" % self.magic)
        self.subsystem = self._read("<H", opt + 68)[0]
        count = self._read("<I", opt + 92)[0]
        self.directories = [self._read("<II", opt + 96 + 8 * i) for i in range(min(count, 16))]
        table = opt + optional_size
        self.sections = []
        for i in range(sections):
            name, vsize, va, raw_size, raw_ptr = self._read("<8sIIII", table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("ascii", "replace"), va, max(vsize, raw_size), raw_ptr))

    def _read(self, fmt, offset):
        size = struct.calcsize(fmt)
        if offset < 0 or offset + size > len(self.data):
            raise FormatError("read of %d bytes at %#x lies outside the file" % (size, offset))
        return struct.unpack_from(fmt, self.data, offset)

    def offset(self, rva):
        for _, va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise FormatError("address %#x lies in no section" % rva)

    def _string(self, rva):
        start = self.offset(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise FormatError("unterminated name at %#x" % rva)
        return self.data[start:end].decode("ascii")

    def exports(self):
        rva, size = self.directories[DIR_EXPORT] if len(self.directories) > DIR_EXPORT else (0, 0)
        if not rva:
            return []
        (_, _, _, _, _, _, _, names, _, name_table, _) = self._read("<IIHHIIIIIII", self.offset(rva))
        return [self._string(self._read("<I", self.offset(name_table) + 4 * i)[0]) for i in range(names)]

    def imports(self):
        """The names of the DLLs the image needs at load time."""
        rva, _ = self.directories[DIR_IMPORT] if len(self.directories) > DIR_IMPORT else (0, 0)
        result = []
        while rva:
            lookup, _, _, name, thunks = self._read("<IIIII", self.offset(rva))
            if not (lookup or name or thunks):
                break
            result.append(self._string(name))
            rva += 20
        return result

    def resources(self):
        """{(type, name): data} over the resource tree; ids as ints, names as str."""
        rva, _ = self.directories[DIR_RESOURCE] if len(self.directories) > DIR_RESOURCE else (0, 0)
        if not rva:
            return {}
        base = self.offset(rva)
        found = {}

        def entries(directory):
            named, ids = self._read("<HH", base + directory + 12)
            for i in range(named + ids):
                name, target = self._read("<II", base + directory + 16 + 8 * i)
                if name & 0x80000000:
                    length = self._read("<H", base + (name & 0x7FFFFFFF))[0]
                    start = base + (name & 0x7FFFFFFF) + 2
                    key = self.data[start:start + 2 * length].decode("utf-16-le")
                else:
                    key = name
                yield key, target

        for rtype, type_dir in entries(0):
            for rname, name_dir in entries(type_dir & 0x7FFFFFFF):
                for _, leaf in entries(name_dir & 0x7FFFFFFF):
                    data_rva, size, _, _ = self._read("<IIII", base + (leaf & 0x7FFFFFFF))
                    start = self.offset(data_rva)
                    if start + size > len(self.data):
                        raise FormatError("resource data outside the file")
                    found.setdefault((rtype, rname), self.data[start:start + size])
        return found


def icon_group(data):
    """The (width, height, bit count, icon id) rows of an RT_GROUP_ICON resource."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1 or 6 + 14 * count > len(data):
        raise FormatError("not an icon group")
    rows = []
    for i in range(count):
        w, h, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
        rows.append((w or 256, h or 256, bits, icon_id))
    return rows
