/*
 * Tests the readers that turn layout attribute text into values. Resource names are mangled and
 * looked up, and colours, integers, reals and booleans are read with defaults and limits. Shadow
 * strings split into fields, platform words split and are matched against ShowIf and HideIf, and
 * nesting depth is measured before parsing. Most tests build one small element from attribute text
 * and compare each reader's result with the value it must give, including for empty, absent,
 * malformed and overflowing input.
 */
#include "ui/LayoutValues.h"
#include "ui/UIResources.h"

#include <gtest/gtest.h>

using namespace QelLayout;

namespace
{
// Wraps the attributes in one empty element named E, so each test passes only well-formed
// attribute text.
std::unique_ptr<juce::XmlElement> element (const juce::String& attributes)
{
    return juce::parseXML ("<E " + attributes + "/>");
}
}

TEST (LayoutValues, ResourceNamesReplaceDotsAndDropHyphens)
{
    // Dots become underscores, hyphens are dropped and underscores stay, so "arrow-left_w128.png"
    // keeps its "_w128".
    EXPECT_EQ (QelResources::toResourceName ("DamperKnob.png"), "DamperKnob_png");
    EXPECT_EQ (QelResources::toResourceName ("arrow-left_w128.png"), "arrowleft_w128_png");
    EXPECT_EQ (QelResources::toResourceName ("a.b-c.d"), "a_bc_d");
}

TEST (LayoutValues, ResourceLookUpGoesThroughTheNameRule)
{
    static const char bytes[] = "abc";
    juce::String askedFor;
    // Records the mangled name it was asked for and returns the three bytes only for "mytext_htm".
    const QelResources::Lookup lookup = [&askedFor] (const juce::String& name) -> QelResources::Bytes
    {
        askedFor = name;
        return name == "mytext_htm" ? QelResources::Bytes { bytes, 3 } : QelResources::Bytes {};
    };

    EXPECT_EQ (QelResources::loadText (lookup, "my-text.htm"), "abc");
    EXPECT_EQ (askedFor, "mytext_htm");
    EXPECT_TRUE (QelResources::loadText (lookup, "other.htm").isEmpty());
    EXPECT_FALSE (QelResources::find (lookup, "").isValid());
    EXPECT_FALSE (QelResources::find ({}, "my_text.htm").isValid());
    EXPECT_FALSE (QelResources::loadImage (lookup, "my_text.htm").isValid()); // bytes that are no picture
}

TEST (LayoutValues, ColoursReadAsJuceReadsThem)
{
    const auto e = element (R"(A="0x80FF0000" B="" C="zz0xFF00ff00" D="0x1234567890ABCDEF")");
    EXPECT_EQ (readColour (*e, "A").getARGB(), 0x80ff0000u);
    EXPECT_EQ (readColour (*e, "B").getARGB(), 0x00000000u);          // empty: transparent black
    EXPECT_EQ (readColour (*e, "C").getARGB(), 0xff00ff00u);          // non-hex characters skipped
    EXPECT_EQ (readColour (*e, "D").getARGB(), 0x90abcdefu);          // the last eight digits count
    EXPECT_EQ (readColour (*e, "Absent", "0xFFFFFFFF").getARGB(), 0xffffffffu);
    // A present but empty attribute wins over the default, so the result is transparent black, not
    // white.
    EXPECT_EQ (readColour (*e, "B", "0xFFFFFFFF").getARGB(), 0x00000000u);
    EXPECT_TRUE (hasText (*e, "A"));
    EXPECT_FALSE (hasText (*e, "B"));
    EXPECT_FALSE (hasText (*e, "Absent"));
}

TEST (LayoutValues, IntegersReadLikeAtoiAndSaturate)
{
    // Leading blanks and a sign are taken, reading stops at the first non-digit, and values past
    // the int range saturate at its ends.
    const std::pair<const char*, int> cases[] {
        { "42", 42 }, { "  -7px", -7 }, { "+3", 3 }, { "", 0 }, { "abc", 0 }, { "12.9", 12 },
        { "99999999999999999999", std::numeric_limits<int>::max() }, { "-99999999999999999999", std::numeric_limits<int>::min() },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseInteger (text), expected) << text;

    // Per these cases, sizes clamp to 0 to 16384 and pixel positions to −16384 to 16384, so −50
    // gives 0 and −99999999 gives −16384.
    const auto e = element (R"(W="99999999" H="-50" X="-99999999")");
    EXPECT_EQ (readSize (*e, "W"), 16384);
    EXPECT_EQ (readSize (*e, "H"), 0);
    EXPECT_EQ (readPixels (*e, "X"), -16384);
    EXPECT_EQ (readInteger (*e, "Absent", 5), 5);
}

TEST (LayoutValues, RealsAndTruncation)
{
    // 1e999 overflows to infinity, so B falls back to the default.
    const auto e = element (R"(A="0.25" B="1e999" C="-2.5" D="nan")");
    EXPECT_EQ (readReal (*e, "A"), 0.25);
    EXPECT_EQ (readReal (*e, "B", 7.0), 7.0);  // not finite: the default
    EXPECT_EQ (readReal (*e, "C"), -2.5);
    EXPECT_EQ (readReal (*e, "Absent", 15.0), 15.0);
    // Truncation goes toward zero, NaN gives 0, and values past the int range saturate.
    EXPECT_EQ (truncateToInt (3.7), 3);
    EXPECT_EQ (truncateToInt (-3.7), -3);
    EXPECT_EQ (truncateToInt (std::nan ("")), 0);
    EXPECT_EQ (truncateToInt (1e300), std::numeric_limits<int>::max());
}

TEST (LayoutValues, BooleansByTheirFirstCharacter)
{
    // True for a first non-blank character of T, t, 1, Y or y. "on" starts with 'o' and reads
    // false, and an empty value reads false whatever the default.
    const auto e = element (R"(A="True" B="true" C="1" D="yes" E=" Y" F="false" G="0" H="" I="on")");
    for (const auto* name : { "A", "B", "C", "D", "E" })
        EXPECT_TRUE (readBoolean (*e, name, false)) << name;
    for (const auto* name : { "F", "G", "H", "I" })
        EXPECT_FALSE (readBoolean (*e, name, true)) << name;
    EXPECT_TRUE (readBoolean (*e, "Absent", true));
    EXPECT_FALSE (readBoolean (*e, "Absent", false));
}

TEST (LayoutValues, ShadowsReadFourFieldsMissingOnesAsZero)
{
    const auto full = parseShadow ("0x80000000,15,2,3");
    EXPECT_EQ (full.colour.getARGB(), 0x80000000u);
    EXPECT_EQ (full.radius, 15);
    EXPECT_EQ (full.offset, juce::Point<int> (2, 3));

    const auto partial = parseShadow ("0xFF102030,4");
    EXPECT_EQ (partial.colour.getARGB(), 0xff102030u);
    EXPECT_EQ (partial.radius, 4);
    EXPECT_EQ (partial.offset, juce::Point<int>());

    // Radius and offsets clamp to −100 to 100. A missing field reads as 0, as partial shows.
    const auto huge = parseShadow ("0xFF000000,99999999,-99999999,5");
    EXPECT_EQ (huge.radius, 100);
    EXPECT_EQ (huge.offset, juce::Point<int> (-100, 5));
    EXPECT_EQ (parseShadow ("").colour.getARGB(), 0u);
}

TEST (LayoutValues, PlatformWordsSplitAtBlanksWithQuotedGroupsAndNoEmptyWords)
{
    // Splits at spaces, tabs, CR and LF. A double-quoted group stays one word without its quotes.
    EXPECT_EQ (splitPlatformWords ("Windows Mac"), juce::StringArray ({ "Windows", "Mac" }));
    EXPECT_EQ (splitPlatformWords (" Windows\t\tMac\r\n"), juce::StringArray ({ "Windows", "Mac" }));
    EXPECT_EQ (splitPlatformWords ("\"Standalone Mac\" iOS"), juce::StringArray ({ "Standalone Mac", "iOS" }));
    EXPECT_TRUE (splitPlatformWords ("  ").isEmpty());
}

TEST (LayoutValues, RestrictionsShowOnAnyShowIfWordAndHideOnAnyHideIfWord)
{
    struct Case { const char* restriction; const char* platform; bool shown; };
    // Every platform string ends with a blank. A restriction shows only when some ShowIf word is
    // among the platform words and no HideIf word is, so an empty ShowIf hides.
    const Case cases[] {
        { R"(ShowIf="Windows Mac")", "Mac ", true },
        { R"(ShowIf="Windows Mac")", "Standalone Windows ", true },
        { R"(ShowIf="Windows Mac")", "", false },
        { R"(ShowIf="Windows Mac")", "Standalone ", false },
        { R"(ShowIf="Standalone")", "Standalone ", true },
        { R"(ShowIf="Standalone")", "Mac ", false },
        { R"(HideIf="Mac")", "Windows ", false },                       // HideIf alone never shows
        { R"(ShowIf="Standalone" HideIf="iOS")", "Standalone iOS ", false },
        { R"(ShowIf="Standalone" HideIf="iOS")", "Standalone Mac ", true },
        { R"(ShowIf="")", "Standalone Mac ", false },
        { R"(ShowIf="Mac ")", "Windows ", false },                      // a trailing blank is no empty word
        { R"(ShowIf="Mac" HideIf="Windows ")", "Mac ", true },
        { R"(ShowIf="&quot;Standalone Mac&quot;")", "Standalone Mac ", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (restrictionAllows (*juce::parseXML (juce::String ("<Restriction ") + c.restriction + "/>"), c.platform), c.shown)
            << c.restriction << " on '" << c.platform << "'";
}

TEST (LayoutValues, NestingDepthIsNeverUnderestimated)
{
    const auto nested = [] (int depth, const juce::String& inner = {})
    {
        // Each attribute value holds "/>", so a scan that ignored quotes would take every tag as
        // self-closing and count no depth.
        return juce::String::repeatedString ("<a x=\"/>\">", depth) + inner + juce::String::repeatedString ("</a>", depth);
    };
    EXPECT_FALSE (nestingDeeperThan (nested (10), 10));
    EXPECT_TRUE (nestingDeeperThan (nested (11), 10));
    // Siblings add no depth, and tags inside comments or CDATA are not counted.
    EXPECT_FALSE (nestingDeeperThan ("<a/><a/><a/><a/>", 1));
    EXPECT_FALSE (nestingDeeperThan ("<!-- <a><a><a> --><a></a>", 1));
    EXPECT_FALSE (nestingDeeperThan ("<a><![CDATA[<a><a><a>]]></a>", 1));
    EXPECT_TRUE (nestingDeeperThan ("</x></x></x>" + nested (3), 2)); // stray closing tags do not hide depth
    EXPECT_TRUE (nestingDeeperThan (nested (100000), 64));
}
