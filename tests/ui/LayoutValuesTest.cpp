#include "ui/LayoutValues.h"
#include "ui/UIResources.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::XmlElement> element (const juce::String& attributes)
{
    return juce::parseXML ("<E " + attributes + "/>");
}
}

TEST (LayoutValues, ResourceNamesReplaceDotsAndDropHyphens)
{
    EXPECT_EQ (QelResources::toResourceName ("DamperKnob.png"), "DamperKnob_png");
    EXPECT_EQ (QelResources::toResourceName ("arrow-left_w128.png"), "arrowleft_w128_png");
    EXPECT_EQ (QelResources::toResourceName ("a.b-c.d"), "a_bc_d");
}
