#!/usr/bin/env python3
"""Writes a pseudo-translation ("xx") from the English one: every text
becomes its English form inside ⟦ ⟧, so a visible text without the marks
did not go through the translation system.
    pseudo_translation.py ENGLISH_TS OUT_TS"""
import re
import sys

text = open(sys.argv[1], encoding="utf-8").read()
text = text.replace('language="en"', 'language="xx"', 1)
text = re.sub(r"<translation>(.*?)</translation>",
              lambda m: "<translation>⟦" + m.group(1) + "⟧</translation>", text, flags=re.S)
open(sys.argv[2], "w", encoding="utf-8").write(text)
