#include "programs/ProgramManager.h"

#include "BinaryData.h"
#include "programs/ProgramBankFile.h"
#include "programs/ProgramFile.h"
#include "programs/ProgramValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace
{
const char* const defaultProgramName = "DEFAULT PROGRAM";
} // namespace

QelProgramManager::QelProgramManager (const juce::String& folder,
                                      const juce::Array<juce::AudioProcessorParameter*>& processorParameters)
    : settingsFolder (folder),
      bankFile (folder + tagName + ".programs"),
      parameters (processorParameters),
      bankLock (juce::File (bankFile))
{
}

juce::File QelProgramManager::GetBankFile() const { return juce::File (bankFile); }
juce::File QelProgramManager::GetBackupFile() const { return juce::File (bankFile + ".bak"); }

bool QelProgramManager::LoadProgramBankFromFile()
{
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    bankIsStandIn = false;
    lastKeptAs = juce::File();
    const auto file = GetBankFile();
    auto document = ProgramBankFile::Read (file, tagName);
    lastLoadStatus = document.status;
    // Programs sharing an ID (two instances that once numbered new programs alike) get IDs of
    // their own, saved at once: the list and recall must find the same program. When the bank
    // cannot be written, the file's IDs stay the ones listed.
    if (document.status == ProgramBankFile::Status::readable && ProgramBankFile::RenumberDuplicateIds (*document.root)
        && ! ProgramBankFile::WriteXml (file, *document.root))
        document = ProgramBankFile::Read (file, tagName);
    SetProgramsFrom (document.root.get());
    if (document.status == ProgramBankFile::Status::readable)
        return true;
    // A bank we may not read is no damaged bank: it stays where it is, and nothing replaces it.
    if (document.status == ProgramBankFile::Status::noAccess)
        return false;

    // Never write over a bank we cannot read: it may be the user's only copy of their work.
    const bool unreadable = document.status != ProgramBankFile::Status::missing;
    if (unreadable && ! ProgramBankFile::SetAside (file, &lastKeptAs))
        return false;
    bankIsStandIn = SaveProgram (defaultProgramName) >= 0;
    return false;
}

void QelProgramManager::LoadAtStartUp()
{
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    using Status = ProgramBankFile::Status;
    const auto file = GetBankFile();
    const bool folderInTheWay = ProgramBankFile::ResolveLinks (file).isDirectory();
    const bool read = LoadProgramBankFromFile();
    // As the first load found them: the factory reload loads again.
    const auto status = lastLoadStatus;
    const auto keptAs = lastKeptAs;
    // A damaged bank that could not be moved aside stays as it is: the factory reload would
    // first copy it over the backup, which may be the last good copy of the user's programs.
    const bool damagedInPlace = (status == Status::damaged || status == Status::foreign) && keptAs == juce::File();
    if (! read && status != Status::noAccess && ! damagedInPlace)
        ReloadFactoryBank();

    const auto quoted = [] (const juce::File& f) { return "\"" + f.getFullPathName() + "\""; };
    const bool loaded = GetNumPrograms() > 0;
    juce::StringArray lines;
    if (status == Status::noAccess)
    {
        lines.add ("The program bank " + quoted (file) + " may not be read (permission denied). It was left as it "
                   "is and no program is loaded: check the file's permissions.");
    }
    else if (status == Status::damaged || status == Status::foreign)
    {
        const auto what = folderInTheWay ? "The program bank " + quoted (file) + " was a folder."
                                         : juce::String ("The program bank could not be read.");
        if (keptAs == juce::File())
            lines.add (what + " It could not be moved aside either, so it was left as it is.");
        else
            lines.add (what + " It is kept as " + quoted (keptAs)
                       + (loaded ? "; the factory bank was installed." : "."));
    }
    else if (status == Status::readable && ! loaded)
    {
        lines.add ("The program bank " + quoted (file) + " holds no program. Save one, or choose Reload Factory "
                   "Bank in the file menu.");
    }
    if (! ProgramBankFile::CanWriteInto (file.getParentDirectory()))
        lines.add ("The data folder " + quoted (file.getParentDirectory())
                   + " is read-only: programs and options cannot be saved.");
    if (! loaded && status != Status::noAccess && status != Status::readable)
        lines.add ("No program could be loaded.");
    notice = lines.joinIntoString ("\n");
}

juce::String QelProgramManager::TakeNotice()
{
    return std::exchange (notice, {});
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
    // The same lookup and values as RecallProgramAtIndex on the same document: the first child
    // whose "ID" text is the number in decimal, found through one index of the children instead
    // of a search per program (a bank of 10,000 programs would take seconds).
    std::unordered_map<int, const juce::XmlElement*> firstWithId;
    if (root != nullptr)
    {
        for (auto* child : root->getChildIterator())
        {
            const auto text = child->getStringAttribute ("ID");
            const int id = ProgramBankFile::ParseLeadingInt (text);
            if (text == juce::String (id))
                firstWithId.emplace (id, child);
        }
    }
    auto next = std::make_unique<ProgramSnapshot>();
    next->programs.resize (static_cast<size_t> (list.size()));
    for (int i = 0; i < list.size(); ++i)
    {
        if (const auto found = firstWithId.find (list.getReference (i).ID); found != firstWithId.end())
        {
            const auto* element = found->second;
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

bool QelProgramManager::GetStoredValues (int index, ProgramValues::RecalledValues& values) const
{
    const juce::ScopedLock lock (programsLock);
    if (! juce::isPositiveAndBelow (index, static_cast<int> (recalled.size())) || ! recalled[static_cast<size_t> (index)].inBank)
        return false;
    values = recalled[static_cast<size_t> (index)].values;
    return true;
}

bool QelProgramManager::GetProgramId (int index, int& id) const
{
    const juce::ScopedLock lock (programsLock);
    if (! juce::isPositiveAndBelow (index, programs.size()))
        return false;
    id = programs.getReference (index).ID;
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
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    int size = 0;
    const char* data = BinaryData::getNamedResource ("QKVX_FactoryBank_xml", size);
    if (data == nullptr || size <= 0)
        return;
    // The stand-in holds nothing of the user's: backing it up would push the last good bank out
    // of the backup (it is backed up only where there is no backup yet, on a first start). Any
    // other bank is backed up, and a failed backup stops the reload, since the bank would
    // otherwise be lost for good.
    const bool backUp = ! bankIsStandIn || ! GetBackupFile().exists();
    if (backUp && ! BackUpBank())
        return;
    if (ProgramBankFile::WriteAtomically (GetBankFile(), data, static_cast<size_t> (size)))
        LoadProgramBankFromFile();
}

int QelProgramManager::SaveProgram (const juce::String& untrimmedName)
{
    const auto name = untrimmedName.trim();
    if (name.isEmpty())
        return -1;
    // New programs are numbered from the bank as read here, under the lock: another instance may
    // have added programs since this one loaded the bank.
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    const auto file = GetBankFile();
    auto document = ProgramBankFile::Read (file, tagName);
    // Another application's XML, or a bank we may not read: neither overwrite it nor start a load
    // that would call us again.
    if (document.status == ProgramBankFile::Status::foreign || document.status == ProgramBankFile::Status::noAccess)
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
        if (! ProgramBankFile::NextFreeId (*root, newId))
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
    const ProgramBankFile::ScopedFileLock lock (bankLock);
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
    const ProgramBankFile::ScopedFileLock lock (bankLock);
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

bool QelProgramManager::SetFavourite (int index, bool favourite)
{
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    const auto found = FindProgramInBank (index);
    if (found.element == nullptr)
        return false;
    found.element->setAttribute ("Favorite", favourite ? 1 : 0);
    if (! ProgramBankFile::WriteXml (GetBankFile(), *found.root))
        return false;
    LoadProgramBankFromFile();
    return true;
}

std::unique_ptr<juce::XmlElement> QelProgramManager::CopyProgramElement (int index) const
{
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    const auto found = FindProgramInBank (index);
    return found.element != nullptr ? std::make_unique<juce::XmlElement> (*found.element) : nullptr;
}

std::unique_ptr<juce::XmlElement> QelProgramManager::CopyBank() const
{
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    auto document = ProgramBankFile::Read (GetBankFile(), tagName);
    return document.status == ProgramBankFile::Status::readable ? std::move (document.root) : nullptr;
}

int QelProgramManager::AddPrograms (const juce::OwnedArray<juce::XmlElement>& checkedPrograms)
{
    if (checkedPrograms.isEmpty())
        return -1;
    // Numbered and named from the bank as read here, under the lock, as SaveProgram does; a bank
    // that cannot be read is never written over.
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    const auto file = GetBankFile();
    auto document = ProgramBankFile::Read (file, tagName);
    if (document.status != ProgramBankFile::Status::readable && document.status != ProgramBankFile::Status::missing)
        return -1;
    auto root = document.status == ProgramBankFile::Status::readable ? std::move (document.root)
                                                                      : std::make_unique<juce::XmlElement> (tagName);
    // Numbered on from one free ID, names claimed in a set: a bank of thousands imports at once.
    ProgramFile::UniqueNames names;
    for (auto* program : root->getChildIterator())
        if (program->hasAttribute ("Name"))
            names.Take (program->getStringAttribute ("Name"));

    int firstId = 0;
    if (! ProgramBankFile::NextFreeId (*root, firstId) || INT_MAX - firstId < checkedPrograms.size() - 1)
        return -1;
    for (int i = 0; i < checkedPrograms.size(); ++i)
    {
        auto* program = new juce::XmlElement (*checkedPrograms.getUnchecked (i));
        root->addChildElement (program);
        program->setAttribute ("ID", firstId + i);
        program->setAttribute ("Name", names.Claim (program->getStringAttribute ("Name")));
        program->setAttribute ("Favorite", 0); // another player's favourites are not this one's
    }
    if (! BackUpBank() || ! ProgramBankFile::WriteXml (file, *root))
        return -1;
    bankIsStandIn = false;
    SetProgramsFrom (root.get());
    return FindIndexOfId (firstId);
}

bool QelProgramManager::ReplaceBank (const juce::OwnedArray<juce::XmlElement>& checkedPrograms)
{
    if (checkedPrograms.isEmpty())
        return false;
    const ProgramBankFile::ScopedFileLock lock (bankLock);
    const auto file = GetBankFile();
    // A bank that is not ours to read, or another application's file, is not replaced.
    const auto status = ProgramBankFile::Read (file, tagName).status;
    if (status == ProgramBankFile::Status::noAccess || status == ProgramBankFile::Status::foreign)
        return false;
    if (status == ProgramBankFile::Status::damaged && ! ProgramBankFile::SetAside (file))
        return false;

    auto root = std::make_unique<juce::XmlElement> (tagName);
    ProgramFile::UniqueNames names;
    for (int i = 0; i < checkedPrograms.size(); ++i)
    {
        auto* program = new juce::XmlElement (*checkedPrograms.getUnchecked (i));
        root->addChildElement (program);
        program->setAttribute ("ID", i);
        program->setAttribute ("Name", names.Claim (program->getStringAttribute ("Name")));
    }
    // The stand-in bank holds nothing of the user's: the backup keeps the last good bank.
    const bool backUp = ! bankIsStandIn || ! GetBackupFile().exists();
    if ((backUp && ! BackUpBank()) || ! ProgramBankFile::WriteXml (file, *root))
        return false;
    bankIsStandIn = false;
    SetProgramsFrom (root.get());
    return true;
}
