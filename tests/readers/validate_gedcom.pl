#!/usr/bin/perl
# Reads a GEDCOM file with libgedcom-perl and validates it with each of its
# grammars, 5.5 and 5.5.1: prints "valid" or "invalid" for each, then how
# many individuals and families it found. Its warnings go to standard error.
use strict;
use warnings;
use Gedcom;

my $ged;
for my $version ("5.5", "5.5.1") {
    $ged = Gedcom->new(gedcom_file => $ARGV[0], grammar_version => $version, read_only => 1);
    print "$version ", ($ged->validate ? "valid" : "invalid"), "\n";
}
my @individuals = $ged->individuals;
my @families = $ged->families;
print "INDI ", scalar(@individuals), " FAM ", scalar(@families), "\n";
