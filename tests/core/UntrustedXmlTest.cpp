#include "core/UntrustedXml.h"

#include "tests/core/DamagedInput.h"
#include "tests/core/ProcessorTestSupport.h"

#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// How deep the parsed tree goes, counted without recursion.
int TreeDepth (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);
        for (auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }
    return deepest;
}

constexpr int limit = UntrustedXml::maxDepth;
} // namespace

TEST (UntrustedXml, NestingIsMeasuredAsTheParserWouldDescend)
{
    // Each way of opening an element, at the limit (read) and one level past it (refused). The
    // walk must see an element wherever the parser does. `parsedDepth` is how deep the parser's
    // tree goes at the limit (text and self-closed children add a level; 0: it refuses the text).
    struct Case
    {
        const char* name;
        juce::String open, close;
        int parsedDepth;
    };
    const Case cases[] = {
        { "plain tags", "<a>", "</a>", limit },
        { "quoted '>' and '/' in attributes", "<a x=\"/>\" y='>'>", "</a>", limit },
        { "entities in attributes and text", "<a x=\"&quot;&amp;&#62;&#x2F;\">&lt;b&gt;", "</a>", limit + 1 },
        { "blanks and comments inside tags", "< a\n x = 'v' <!-- > --> >", "</a >", limit },
        { "a self-closed child on each level", "<a><b x='1'/>", "</a>", limit + 1 },
        { "comments and CDATA holding tags", "<a><!-- <b> --><![CDATA[<c>]]>", "</a>", limit + 1 },
        { "close tags with other names", "<a>", "</b>", limit },
        { "unclosed elements", "<a>", "", 0 },
        // The parser ends such a tag at the "1" and reads on from there, at the same level.
        { "an attribute without quotes", "<a x=1><a>", "</a>", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto atLimit = Nested (limit, c.open, c.close);
        EXPECT_EQ (UntrustedXml::CheckMarkup (atLimit), "");
        EXPECT_EQ (UntrustedXml::CheckMarkup (Nested (limit + 1, c.open, c.close)), "is nested deeper than 256 levels");
        EXPECT_EQ (UntrustedXml::CheckMarkup ("<?xml version=\"1.0\"?>\n" + Nested (limit + 1, c.open, c.close)),
                   "is nested deeper than 256 levels");
        const auto parsed = UntrustedXml::Parse (atLimit);
        EXPECT_EQ (parsed.root != nullptr ? TreeDepth (*parsed.root) : 0, c.parsedDepth);
    }

    // What the parser does not descend into is not counted.
    for (const auto& flat : { juce::String::repeatedString ("<a/>", 100000), "<r>" + juce::String::repeatedString ("<a x='<b>'/>", 10000) + "</r>",
                              "<r><!--" + juce::String::repeatedString ("<a>", 10000) + "--></r>", "<r><![CDATA[" + juce::String::repeatedString ("<a>", 10000) + "]]></r>",
                              "<r>" + juce::String::repeatedString ("<a></a>", 10000) + "</r>", "<r>" + juce::String::repeatedString ("&lt;a&gt;", 10000) + "</r>" })
        EXPECT_EQ (UntrustedXml::CheckMarkup (flat), "") << flat.substring (0, 40);
}

TEST (UntrustedXml, RefusesWhatWouldRecurseOrExpandInTheParser)
{
    const std::pair<juce::String, juce::String> cases[] = {
        // A broken reference makes the parser swallow what follows it, closing tags among them.
        { "<r>" + juce::String::repeatedString ("<a>&#1</a>", 300) + "</r>", "holds a broken entity or character reference" },
        { "<r>" + juce::String::repeatedString ("<a>&#x</a>", 300) + "</r>", "holds a broken entity or character reference" },
        { "<r>" + juce::String::repeatedString ("<a>&x </a>", 300) + ";</r>", "holds a broken entity or character reference" },
        { "<r x=\"&#1\"/>", "holds a broken entity or character reference" },
        { "<r>&#1234567890123;</r>", "holds a broken entity or character reference" },
        // Entities of a document type expand into markup (and may name files).
        { "<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r>&e;</r>", "holds a document type or another declaration" },
        { "<r><!ELEMENT x></r>", "holds a document type or another declaration" },
        { Nested (100000), "is nested deeper than 256 levels" },
        // The parser goes round in circles over an instruction followed by text.
        { "<r><?p?>text</r>", "holds a processing instruction inside an element" },
        { "<r><a x='1' <?p?>/></r>", "holds a processing instruction inside an element" },
    };
    for (const auto& [text, problem] : cases)
    {
        EXPECT_EQ (UntrustedXml::CheckMarkup (text), problem) << text.substring (0, 60);
        const auto parsed = UntrustedXml::Parse (text);
        EXPECT_EQ (parsed.root, nullptr);
        EXPECT_EQ (parsed.problem, UntrustedXml::Problem::damaged);
        EXPECT_EQ (parsed.message, "the XML " + problem);
    }
}

TEST (UntrustedXml, RandomMarkupThatPassesNeverParsesDeeperThanTheLimit)
{
    // Pieces of markup strung together at random, most of them opening elements: every text the
    // check lets through must parse no deeper than the limit (the parse itself must not crash).
    const char* const pieces[] = { "<a>", "<a>", "<a>", "<a>", "</a>", "<a x='", "<a x=\"", "'", "\"", ">", "/>",
                                   "<!--", "-->", "<![CDATA[", "]]>", "&amp;", "&#60;",
                                   "=", " ", "<", "b", "<a x=1 ", "</" };
    std::mt19937 random (2026);
    int parsedCount = 0;
    for (int round = 0; round < 400; ++round)
    {
        juce::String text ("<r>");
        const int count = 200 + static_cast<int> (random() % 1200);
        for (int i = 0; i < count; ++i)
            text << pieces[random() % std::size (pieces)];
        text << juce::String::repeatedString ("</a>", 1500); // closes what is open, so that most texts parse
        if (UntrustedXml::CheckMarkup (text).isNotEmpty())
            continue;
        if (const auto parsed = UntrustedXml::Parse (text); parsed.root != nullptr)
        {
            ++parsedCount;
            EXPECT_LE (TreeDepth (*parsed.root), limit + 1) << text; // + 1: text in the deepest element
        }
    }
    EXPECT_GT (parsedCount, 40) << "the pieces must reach the parser often, or the rounds tested little";
}

TEST (UntrustedXml, ReadsOnlyRegularFilesOfABoundedSize)
{
    TempDataFolder data (false);
    const auto folder = data.File ("");
    const auto regular = data.File ("bank.xml");
    ASSERT_TRUE (regular.replaceWithText ("<Klavex><Program ID='0'/></Klavex>"));
    const auto link = data.File ("link.xml");
    ASSERT_TRUE (regular.createSymbolicLink (link, true));
    const auto endless = data.File ("endless.xml");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (endless, true));
    const auto pipe = data.File ("pipe.xml");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto subfolder = data.File ("folder.xml");
    ASSERT_TRUE (subfolder.createDirectory());

    using P = UntrustedXml::Problem;
    struct Case
    {
        juce::File file;
        P problem;
        const char* message; // after the path
    };
    const Case cases[] = {
        { regular, P::none, "" },
        { link, P::none, "" },
        { endless, P::damaged, " is not a regular file" },
        { pipe, P::damaged, " is not a regular file" },
        { subfolder, P::damaged, " is a folder, not a file" },
        { data.File ("absent.xml"), P::missing, " does not exist" },
        { data.File ("absent/bank.xml"), P::missing, " does not exist" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName().toStdString());
        const auto bytes = UntrustedXml::ReadFile (c.file);
        EXPECT_EQ (bytes.problem, c.problem);
        EXPECT_EQ (bytes.message, c.problem == P::none ? juce::String() : c.file.getFullPathName() + c.message);
        EXPECT_EQ (bytes.data.getSize(), c.problem == P::none ? regular.getSize() : 0);
        const auto parsed = UntrustedXml::ParseFile (c.file);
        EXPECT_EQ (parsed.problem, c.problem);
        EXPECT_EQ (parsed.root != nullptr, c.problem == P::none);
    }

    // The limit: a file of exactly that many bytes is read, one byte more is refused.
    const auto size = regular.getSize();
    EXPECT_EQ (UntrustedXml::ReadFile (regular, size).problem, P::none);
    const auto tooLarge = UntrustedXml::ReadFile (regular, size - 1);
    EXPECT_EQ (tooLarge.problem, P::damaged);
    EXPECT_TRUE (tooLarge.message.contains ("is larger than")) << tooLarge.message;

    // Unreadable is not damage (only checkable without the powers of root).
    if (::geteuid() != 0)
    {
        ASSERT_EQ (::chmod (regular.getFullPathName().toRawUTF8(), 0), 0);
        EXPECT_EQ (UntrustedXml::ReadFile (regular).problem, P::unreadable);
    }
    folder.deleteRecursively();
}
