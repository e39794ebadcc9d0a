#!/usr/bin/env python3
"""Prints what a Windows program's version resource says, as Explorer reads it: the fixed
file and product versions, then each string of its string tables, one "key=value" a line.
Usage: read_version_resource.py VERSION_RESOURCE   (the raw resource, as wrestool --raw gives)"""
import struct
import sys


def aligned(offset):
    return (offset + 3) & ~3


def read_node(data, offset):
    """One node of the resource tree: (key, value, children, length)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + 6
    while data[end:end + 2] != b"\0\0":
        end += 2
    key = data[offset + 6:end].decode("utf-16-le")
    start = aligned(end + 2)
    if value_type == 1:  # text, its length counted in UTF-16 units
        value = data[start:start + 2 * value_length].decode("utf-16-le").rstrip("\0")
        start += 2 * value_length
    else:
        value = data[start:start + value_length]
        start += value_length
    children = []
    child = aligned(start)
    while child < offset + length:
        node = read_node(data, child)
        children.append(node)
        child = aligned(child + node[3])
    return key, value, children, length


def quad(most, least):
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


def main():
    data = open(sys.argv[1], "rb").read()
    key, fixed, children, _ = read_node(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 24:
        sys.exit("not a version resource")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        sys.exit("no fixed file information")
    print(f"fixed FileVersion={quad(file_ms, file_ls)}")
    print(f"fixed ProductVersion={quad(product_ms, product_ls)}")
    for block_key, _, tables, _ in children:
        if block_key == "StringFileInfo":
            for _, _, strings, _ in tables:
                for name, text, _, _ in strings:
                    print(f"{name}={text}")


main()
