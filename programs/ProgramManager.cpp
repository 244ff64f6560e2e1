#include "programs/ProgramManager.h"

#include "BinaryData.h"
#include "programs/ProgramBankFile.h"
#include "programs/ProgramValues.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
const char* const defaultProgramName = "DEFAULT PROGRAM";
} // namespace

QelProgramManager::QelProgramManager (const juce::String& folder,
                                      const juce::Array<juce::AudioProcessorParameter*>& processorParameters)
    : settingsFolder (folder),
      bankFile (folder + tagName + ".programs"),
      parameters (processorParameters)
{
}

juce::File QelProgramManager::GetBankFile() const { return juce::File (bankFile); }
juce::File QelProgramManager::GetBackupFile() const { return juce::File (bankFile + ".bak"); }

bool QelProgramManager::LoadProgramBankFromFile()
{
    bankIsStandIn = false;
    const auto file = GetBankFile();
    const auto document = ProgramBankFile::Read (file, tagName);
    SetProgramsFrom (document.root.get());
    if (document.status == ProgramBankFile::Status::readable)
        return true;

    // Never write over a bank we cannot read: it may be the user's only copy of their work.
    const bool unreadable = document.status != ProgramBankFile::Status::missing;
    if (unreadable && ! ProgramBankFile::SetAside (file))
        return false;
    const bool saved = SaveProgram (defaultProgramName) >= 0;
    bankIsStandIn = unreadable && saved;
    return false;
}

void QelProgramManager::SetProgramsFrom (const juce::XmlElement* root)
{
    juce::Array<ProgramStruct> loaded;
    if (root != nullptr)
        for (auto* element : root->getChildIterator())
            if (element->getTagName() == "Program")
                loaded.add (ParseProgram (*element));

    // Stable, so programs sharing an ID keep their file order.
    std::stable_sort (loaded.begin(), loaded.end());

    PublishSnapshot (root, loaded);
    const juce::ScopedLock lock (programsLock);
    programs = std::move (loaded);
    numPrograms = programs.size();
}

void QelProgramManager::PublishSnapshot (const juce::XmlElement* root, const juce::Array<ProgramStruct>& list)
{
    // The same lookup and values as RecallProgramAtIndex on the same document.
    auto next = std::make_unique<ProgramSnapshot>();
    next->programs.resize (static_cast<size_t> (list.size()));
    for (int i = 0; i < list.size() && root != nullptr; ++i)
    {
        if (auto* element = ProgramBankFile::FindChildWithId (*root, list.getReference (i).ID))
        {
            auto& program = next->programs[static_cast<size_t> (i)];
            program.inBank = true;
            program.values = ProgramValues::Read (*element, parameters);
        }
    }
    {
        const juce::ScopedLock lock (programsLock);
        recalled = next->programs; // the message thread's copy, for IsProgramChanged
    }
    const juce::ScopedLock lock (snapshotLock);
    snapshot.CollectRetired();
    snapshot.Publish (std::move (next));
}

void QelProgramManager::CollectRetiredSnapshot()
{
    const juce::ScopedLock lock (snapshotLock);
    snapshot.CollectRetired();
}

QelProgramManager::ProgramStruct QelProgramManager::ParseProgram (const juce::XmlElement& element)
{
    ProgramStruct program;
    program.ID = ProgramBankFile::ParseLeadingInt (element.getStringAttribute ("ID"));
    program.Name = element.getStringAttribute ("Name");
    program.Description = element.getStringAttribute ("Description");
    program.Favorite = element.getBoolAttribute ("Favorite", false);
    program.ProgramChange = ProgramBankFile::ParseLeadingInt (element.getStringAttribute ("ProgramChange"));
    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName() != "Parameter")
            continue;
        ProgramStruct::Entry entry;
        entry.paramID = child->getStringAttribute ("ID");
        entry.paramName = child->getStringAttribute ("Name");
        // Kept for display only; clamped so that a damaged number cannot overflow the float.
        const double value = child->getDoubleAttribute ("Value", 0.0);
        entry.value = std::isnan (value) ? 0.0f
                                         : static_cast<float> (juce::jlimit (-3.0e38, 3.0e38, value));
        entry.valueString = child->getStringAttribute ("ValueString");
        program.parameters.add (entry);
    }
    return program;
}

juce::Array<QelProgramManager::ProgramStruct> QelProgramManager::GetProgramList() const
{
    const juce::ScopedLock lock (programsLock);
    return programs;
}

int QelProgramManager::GetNumPrograms() const { return numPrograms; }

juce::String QelProgramManager::GetProgramName (int index) const
{
    const juce::ScopedLock lock (programsLock);
    if (programs.isEmpty())
        return "PROGRAMS NOT LOADED!";
    if (index < 0)
        return {};
    if (index >= programs.size())
        return "Empty Program";
    return programs.getReference (index).Name;
}

int QelProgramManager::FindProgramNamed (const juce::String& name) const
{
    const auto wanted = name.trim();
    const juce::ScopedLock lock (programsLock);
    for (int i = 0; i < programs.size(); ++i)
        if (programs.getReference (i).Name == wanted)
            return i;
    return -1;
}

bool QelProgramManager::IsProgramChanged (int index) const
{
    const juce::ScopedLock lock (programsLock);
    if (! juce::isPositiveAndBelow (index, static_cast<int> (recalled.size())))
        return false;
    for (const auto& [parameterIndex, value] : recalled[static_cast<size_t> (index)].values)
    {
        const auto& parameter = *parameters.getUnchecked (parameterIndex);
        if (parameter.getValue() != ProgramValues::ValueAfterSetting (parameter, value))
            return true;
    }
    return false;
}

bool QelProgramManager::GetProgramId (int index, int& id) const
{
    const juce::ScopedLock lock (programsLock);
    if (! juce::isPositiveAndBelow (index, programs.size()))
        return false;
    id = programs.getReference (index).ID;
    return true;
}

bool QelProgramManager::NextFreeId (int& id) const
{
    const juce::ScopedLock lock (programsLock);
    if (programs.isEmpty())
    {
        id = 0;
        return true;
    }
    const int largest = std::max_element (programs.begin(), programs.end())->ID;
    if (largest == INT_MAX)
        return false; // no larger ID is left
    id = largest + 1;
    return true;
}

int QelProgramManager::FindIndexOfId (int id) const
{
    const juce::ScopedLock lock (programsLock);
    for (int i = 0; i < programs.size(); ++i)
        if (programs.getReference (i).ID == id)
            return i;
    return -1;
}

bool QelProgramManager::BackUpBank() const
{
    const auto file = GetBankFile();
    return ! file.existsAsFile() || ProgramBankFile::CopyAtomically (file, GetBackupFile());
}

void QelProgramManager::ReloadFactoryBank()
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("QKVX_FactoryBank_xml", size);
    if (data == nullptr || size <= 0)
        return;
    // The stand-in holds nothing of the user's: backing it up would push the last good bank out
    // of the backup. Any other bank is backed up, and a failed backup stops the reload, since
    // the bank would otherwise be lost for good.
    if (! bankIsStandIn && ! BackUpBank())
        return;
    if (ProgramBankFile::WriteAtomically (GetBankFile(), data, static_cast<size_t> (size)))
        LoadProgramBankFromFile();
}

int QelProgramManager::SaveProgram (const juce::String& untrimmedName)
{
    const auto name = untrimmedName.trim();
    if (name.isEmpty())
        return -1;
    const auto file = GetBankFile();
    auto document = ProgramBankFile::Read (file, tagName);
    // Another application's XML: neither overwrite it nor start a load that would call us again.
    if (document.status == ProgramBankFile::Status::foreign)
        return -1;
    if (document.status == ProgramBankFile::Status::damaged && ! ProgramBankFile::SetAside (file))
        return -1;

    auto root = document.status == ProgramBankFile::Status::readable
                    ? std::move (document.root)
                    : std::make_unique<juce::XmlElement> (tagName);

    juce::XmlElement* target = nullptr;
    for (auto* child : root->getChildIterator())
    {
        if (child->hasAttribute ("Name") && child->getStringAttribute ("Name") == name)
        {
            target = child;
            break;
        }
    }

    const bool overwrite = target != nullptr;
    int newId = 0;
    if (! overwrite)
    {
        if (! NextFreeId (newId))
            return -1;
        target = root->createNewChildElement ("Program");
        target->setAttribute ("ID", newId);
        target->setAttribute ("Name", name);
        target->setAttribute ("Description", juce::String());
        target->setAttribute ("Favorite", 0);
        target->setAttribute ("ProgramChange", -1);
    }
    ProgramValues::Store (*target, parameters);

    if (! BackUpBank() || ! ProgramBankFile::WriteXml (file, *root))
        return -1;
    bankIsStandIn = false;

    SetProgramsFrom (root.get());
    // The stored program's place in the list: the editor selects it.
    return FindIndexOfId (overwrite ? ProgramBankFile::ParseLeadingInt (target->getStringAttribute ("ID")) : newId);
}

QelProgramManager::ProgramInBank QelProgramManager::FindProgramInBank (int index) const
{
    ProgramInBank found;
    int id = 0;
    if (! GetProgramId (index, id))
        return found;
    auto document = ProgramBankFile::Read (GetBankFile(), tagName);
    if (document.status != ProgramBankFile::Status::readable)
        return found;
    found.element = ProgramBankFile::FindChildWithId (*document.root, id);
    if (found.element != nullptr)
        found.root = std::move (document.root);
    return found;
}

void QelProgramManager::RecallProgramAtIndex (int index)
{
    const auto found = FindProgramInBank (index);
    if (found.element == nullptr)
        return;
    ProgramValues::Apply (*found.element, parameters);
    currentIndex = index;
}

void QelProgramManager::RecallInitializedProgram()
{
    for (auto* parameter : parameters)
        ProgramValues::SetAndNotify (*parameter, parameter->getDefaultValue());
}

bool QelProgramManager::ChangeProgramName (int index, const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto found = trimmed.isNotEmpty() ? FindProgramInBank (index) : ProgramInBank();
    if (found.element == nullptr)
        return false;
    found.element->setAttribute ("Name", trimmed);
    if (! ProgramBankFile::WriteXml (GetBankFile(), *found.root))
        return false;
    LoadProgramBankFromFile();
    return true;
}

int QelProgramManager::DeleteProgram (int index)
{
    const auto found = FindProgramInBank (index);
    if (found.element == nullptr)
        return -1;
    found.root->removeChildElement (found.element, true);
    if (! ProgramBankFile::WriteXml (GetBankFile(), *found.root))
        return -1;
    LoadProgramBankFromFile();
    if (GetNumPrograms() == 0)
    {
        RecallInitializedProgram();
        return SaveProgram (defaultProgramName);
    }
    return std::min (index, GetNumPrograms() - 1);
}
