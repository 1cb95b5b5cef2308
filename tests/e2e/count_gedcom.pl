#!/usr/bin/perl
# Reads a GEDCOM file with an independent GEDCOM parser and prints how many
# individuals and families it found: "INDI n FAM m".
use strict;
use warnings;
use Gedcom;

my $ged = Gedcom->new(gedcom_file => $ARGV[0], read_only => 1);
my @individuals = $ged->individuals;
my @families = $ged->families;
print "INDI ", scalar(@individuals), " FAM ", scalar(@families), "\n";
