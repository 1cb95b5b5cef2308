#pragma once

#include "platform/program_error.h"

// The location numbers that "Unrecoverable error # N on line L" shows: one for
// every step of the program that can fail, ascending through the program, in
// fixed blocks per subsystem. Numbers are never reused or renumbered; a new
// step takes the next free number of its block. docs/LOCATIONS.md lists them,
// and the numbers of steps that are gone, so that none is taken again.

namespace lum::loc {

// Shell, 100 to 199.
inline constexpr Location kFlushBeforeKeyWait{101};  // writing buffered output before a key wait
inline constexpr Location kDiskFullCleanup{110};     // deleting files after a full disk
inline constexpr Location kKeepPartialOutput{111};   // no longer a step: no partial output takes its name
inline constexpr Location kOutOfMemory{190};         // memory ran out (any step)

// Family data file, 200 to 299 (its operations take the caller's location;
// this block is for steps of its own).

// Import set-up and index passes, 300 to 399.
inline constexpr Location kImportOpenGedcom{300};         // set-up: opening the GEDCOM file
inline constexpr Location kImportTrialCreate{301};        // set-up: trial creation of the data file's temporary file
inline constexpr Location kImportTrialClose{302};         // set-up: closing (and so removing) the trial temporary file
inline constexpr Location kNameIndexCreate{304};          // pass 1: creating NAME.TMP
inline constexpr Location kNameIndexEscDelete{305};       // pass 1, Esc: deleting NAME.TMP
inline constexpr Location kNameIndexReadGedcom{306};      // pass 1: reading a GEDCOM line
inline constexpr Location kNameIndexWriteXref{307};       // pass 1: writing an individual line
inline constexpr Location kNameIndexWriteName{308};       // pass 1: writing a name line
inline constexpr Location kNameIndexClose{309};           // pass 1: closing its files
inline constexpr Location kFamilyIndexOpenNames{310};     // pass 2: opening NAME.TMP
inline constexpr Location kFamilyIndexOpenGedcom{311};    // pass 2: opening the GEDCOM file
inline constexpr Location kFamilyIndexCreate{312};        // pass 2: creating FAM.TMP
inline constexpr Location kFamilyIndexEscDelete{313};     // pass 2, Esc: deleting FAM.TMP
inline constexpr Location kFamilyIndexReadGedcom{314};    // pass 2: reading a GEDCOM line
inline constexpr Location kFamilyIndexWriteFamily{315};   // pass 2: writing a family line
inline constexpr Location kNameLookupWriteEntry{316};     // pass 2: writing a parent entry's name
inline constexpr Location kNameLookupWriteXref{317};      // pass 2: writing a parent entry's reference
inline constexpr Location kFamilyIndexWriteTrailer{318};  // pass 2: writing "0 TRLR"
inline constexpr Location kFamilyIndexClose{319};         // pass 2: closing its files
inline constexpr Location kNameIndexRemoveOld{321};       // pass 1: removing an old NAME.TMP before creating it
inline constexpr Location kFamilyIndexRemoveOld{322};     // pass 2: removing an old FAM.TMP before creating it
inline constexpr Location kNameIndexReopenGedcom{323};    // pass 1 read again: opening the GEDCOM file
inline constexpr Location kLongLineScratch{
    324};  // any pass: a line over 1 KiB of an in-memory index kept in, or read back from, its scratch file
inline constexpr Location kImportLockFolder{
    330};  // set-up: taking the conversion locks of the data file's and the current folder
inline constexpr Location kImportTrialReport{331};  // set-up: trial creation of the report's temporary file
inline constexpr Location kImportTrialReportClose{
    332};  // set-up: closing (and so removing) the report's trial temporary file

// Import record assembly, 400 to 499.
inline constexpr Location kAssemblyOpenGedcom{400};         // pass 3: opening the GEDCOM file
inline constexpr Location kAssemblyOpenFamilyIndex{401};    // pass 3: opening FAM.TMP
inline constexpr Location kAssemblyReadFamilyIndex{402};    // pass 3: reading FAM.TMP
inline constexpr Location kAssemblyOpenDataFile{403};       // pass 3: opening the data file
inline constexpr Location kAssemblyFirstHeader{404};        // pass 3: the provisional header
inline constexpr Location kAssemblyReadGedcom{406};         // pass 3: reading a GEDCOM line
inline constexpr Location kAssemblyFinalHeader{407};        // finish: the final header
inline constexpr Location kAssemblyClose{408};              // finish: closing the files
inline constexpr Location kAssemblyDeleteNameIndex{409};    // finish: deleting NAME.TMP
inline constexpr Location kAssemblyDeleteFamilyIndex{410};  // finish: deleting FAM.TMP
inline constexpr Location kAssemblyPublish{
    411};  // finish: the data file put on the disk and given its name (an earlier one kept as .DAT~)
inline constexpr Location kAssemblyOpenReport{420};   // pass 3: creating the report's temporary file
inline constexpr Location kAssemblyWriteReport{421};  // pass 3: writing a row of the report
inline constexpr Location kAssemblyPublishReport{
    422};  // finish: the report put on the disk and given its name (an earlier one kept as NAME~)

// Import event records, 500 to 599.
inline constexpr Location kWriteBirthRecord{500};        // writing a BIRTH record
inline constexpr Location kWriteChristeningRecord{501};  // writing a CHRISTENING record
inline constexpr Location kWriteDeathRecord{502};        // writing a DEATH record
inline constexpr Location kWriteBurialRecord{503};       // writing a BURIAL record
inline constexpr Location kWriteMarriageRecord{504};     // writing a MARRIAGE record
inline constexpr Location kWritePersonRecord{505};       // writing a PERSON record (an individual without events)

// Export driver, 600 to 699.
inline constexpr Location kExportTestDataFile{600};     // data file opened as file 3 to prove it exists
inline constexpr Location kExportCloseTestFile{601};    // file 3 closed again
inline constexpr Location kExportOpenDataFile{602};     // data file opened for reading as file 2
inline constexpr Location kExportCreateGedcom{603};     // GEDCOM file created as file 1
inline constexpr Location kExportReadHeader{604};       // header record read for its count
inline constexpr Location kExportFileLength{605};       // data file's length asked for
inline constexpr Location kExportWriteHead{606};        // "0 HEAD" written
inline constexpr Location kExportWriteHeaderNote{607};  // header's "1 NOTE" line written
inline constexpr Location kExportWriteHeaderCont{608};  // header's five "2 CONT" lines written
inline constexpr Location kExportWriteSource{609};      // "1 SOUR" written
inline constexpr Location kExportWriteDate{610};        // "1 DATE" written
inline constexpr Location kExportReadEventRecord{612};  // event record read
inline constexpr Location kExportWriteTrailer{613};     // "0 TRLR" written before the completion message
inline constexpr Location kExportCloseFiles{614};       // every file closed before the completion message
inline constexpr Location kExportPublishGedcom{
    615};  // the GEDCOM file put on the disk and given its name (an earlier one kept as .GED~)
inline constexpr Location kExportLockFolder{621};          // the conversion lock of the GEDCOM file's folder taken
inline constexpr Location kExportScanEventRecord{640};     // event record read to tell the character set
inline constexpr Location kExportWriteSubmitterLink{641};  // header's "1 SUBM @U1@" written
inline constexpr Location kExportWriteGedc{642};           // header's "1 GEDC" written
inline constexpr Location kExportWriteGedcVersion{643};    // header's "2 VERS 5.5.1" written
inline constexpr Location kExportWriteGedcForm{644};       // header's "2 FORM LINEAGE-LINKED" written
inline constexpr Location kExportWriteCharacterSet{645};   // header's "1 CHAR" written
inline constexpr Location kExportWriteSubmitter{646};      // "0 @U1@ SUBM" written
inline constexpr Location kExportWriteSubmitterName{647};  // submitter's "1 NAME" written
inline constexpr Location kExportCheckHeader{660};         // command line: header record read to tell a data file
inline constexpr Location kExportCheckLength{661};  // command line: data file's length asked for to tell a data file

// Export writers, 700 to 799.
inline constexpr Location kWriteEventIndividualHead{700};  // event individual's "0 @I..@ INDI"
inline constexpr Location kWriteEventIndividualName{701};  // event individual's "1 NAME"
inline constexpr Location kWriteEventIndividualSex{702};   // event individual's "1 SEX"
inline constexpr Location kWriteEventLine{703};            // "1 BIRT", "1 CHR", "1 DEAT" or "1 BURI"
inline constexpr Location kWriteDate{704};                 // "2 DATE"
inline constexpr Location kWritePlace{705};                // "2 PLAC"
inline constexpr Location kWriteRelativesNote{706};        // "1 NOTE" from Relatives
inline constexpr Location kWriteNoteCont{707};             // "2 CONT" from Note
inline constexpr Location kWriteNote{708};                 // "1 NOTE" from Note
inline constexpr Location kWriteFamilyHead{709};           // "0 @F..@ FAM"
inline constexpr Location kWriteHusband{710};              // "1 HUSB"
inline constexpr Location kWriteWife{711};                 // "1 WIFE"
inline constexpr Location kWriteMarriageLine{712};         // "1 MARR"
inline constexpr Location kWriteRecordPersonHead{713};     // marriage record person's "0 @I..@ INDI"
inline constexpr Location kWriteRecordPersonName{714};     // marriage record person's "1 NAME"
inline constexpr Location kWriteRecordPersonSex{715};      // marriage record person's "1 SEX"
inline constexpr Location kWriteRecordPersonFams{716};     // marriage record person's "1 FAMS"
inline constexpr Location kWriteSpouseHead{717};           // spouse's "0 @I..@ INDI"
inline constexpr Location kWriteSpouseName{718};           // spouse's "1 NAME"
inline constexpr Location kWriteSpouseSex{719};            // spouse's "1 SEX"
inline constexpr Location kWriteSpouseFams{720};           // spouse's "1 FAMS"

// Command line, 800 to 899.
inline constexpr Location kShowOpenDataFile{800};     // show: opening the data file for reading
inline constexpr Location kShowFileLength{801};       // show: the data file's length asked for
inline constexpr Location kShowReadHeader{802};       // show: header record read for its count
inline constexpr Location kShowReadEventRecord{803};  // show: event record read
inline constexpr Location kShowClose{804};            // show: closing the data file
inline constexpr Location kShowScanEventRecord{805};  // show: event record read to tell the character set
inline constexpr Location kReportWrite{806};          // a conversion's progress or message written to standard error

// Linked export, 900 to 999 (its header lines take the export's numbers).
inline constexpr Location kLinkedOpenDataFile{900};     // data file opened for reading
inline constexpr Location kLinkedFileLength{901};       // data file's length asked for
inline constexpr Location kLinkedReadHeader{902};       // header record read for its count
inline constexpr Location kLinkedReadForTables{903};    // event record read for the tables of people and families
inline constexpr Location kLinkedCreateGedcom{905};     // GEDCOM file created
inline constexpr Location kLinkedReadForWriting{906};   // event record read for the lines it gives
inline constexpr Location kLinkedWriteIndividual{907};  // an individual's lines written
inline constexpr Location kLinkedWriteFamily{908};      // a family's lines written
inline constexpr Location kLinkedWriteTrailer{909};     // "0 TRLR" written
inline constexpr Location kLinkedCloseFiles{910};       // every file closed
inline constexpr Location kLinkedPublishGedcom{
    912};  // the GEDCOM file put on the disk and given its name (an earlier one kept as .GED~)
inline constexpr Location kLinkedLockFolder{913};  // the conversion lock of the GEDCOM file's folder taken

}  // namespace lum::loc
