"""What a late-bound slot looks like in a header, for the slot inventory and the slot-direction check.

A slot is a member of a struct whose name ends in Hooks, Slots, Applications or CallbackTable (a
procedure pointer, an alias of one, or a std::function), or a global G_ procedure pointer or
std::function. Test hooks (names ending in ForTest, and those in NOT_SLOTS) are not slots.
"""
import re

ALIAS = re.compile(r'using (\w+) = [^;]*\(\*\)\s*\(')
STRUCT = re.compile(r'^struct (\w+) \{\n(.*?)^\};', re.M | re.S)
SLOT_STRUCT = re.compile(r'(Hooks|Slots|Applications|CallbackTable)$')
# Test hooks that look like slots: the indexing thread's step gate and the DB Builder clock.
NOT_SLOTS = {"G_IndexingStepHook", "G_DbbClock"}


def slot_patterns(texts):
    """(member, glob): the patterns of a slot table's member and of a global slot, knowing the
    procedure-pointer aliases that the headers in `texts` (path -> text) declare."""
    aliases = sorted({a for t in texts.values() for a in ALIAS.findall(t)}) or ["NoAlias_"]
    alias_alt = "|".join(aliases)
    member = re.compile(r'^\s+(?:[\w:<>,\s\*&]+?\(\*(\w+)\)\([^;]*?\)|std::function<[^;]*?>\s+(\w+)|(?:'
                        + alias_alt + r')\s+(\w+))\s*(?:=\s*(?:nullptr|\{\}))?;', re.M | re.S)
    glob = re.compile(r'^inline (?:[^\n;]*?\(\*(G_\w+)\)\([^;]*?\)\s*=\s*nullptr|std::function<[^;]*?>\s+(G_\w+)|(?:'
                      + alias_alt + r') (G_\w+)\s*=\s*nullptr);', re.M | re.S)
    return member, glob
