#!/usr/bin/python3
"""Validates XML documents against an XML Schema with lxml (libxml2).

Usage: validate_xsd.py SCHEMA DOCUMENT
Prints "valid", or the schema errors one per line; exit code 0 when valid, 1 when not, 2 when
the schema or the document cannot be parsed.
"""
import sys

from lxml import etree


def main():
    schema_path, doc_path = sys.argv[1], sys.argv[2]
    try:
        schema = etree.XMLSchema(etree.parse(schema_path))
        doc = etree.parse(doc_path)
    except (etree.XMLSyntaxError, etree.XMLSchemaParseError) as e:
        print("unreadable:", e)
        return 2
    if schema.validate(doc):
        print("valid")
        return 0
    for err in schema.error_log:
        print(f"{err.line}: {err.message}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
