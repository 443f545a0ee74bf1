#!/usr/bin/perl
# Copies a man page with every character outside ASCII written as groff's
# escape for it ("×" as "\[u00D7]"). man renders the page for the reader's
# locale: a raw UTF-8 character comes out as "??" in an ASCII one, while the
# escape becomes "×" in a UTF-8 locale and "x" in an ASCII one.
#
# Usage: perl groffescapes.pl PAGE-IN PAGE-OUT
use strict;
use warnings;

my ($in, $out) = @ARGV;
die "usage: groffescapes.pl PAGE-IN PAGE-OUT\n" unless defined $out;
open(my $source, '<:encoding(UTF-8)', $in) or die "$in: $!\n";
open(my $target, '>:encoding(UTF-8)', $out) or die "$out: $!\n";
while (my $line = <$source>) {
    $line =~ s/([^\x00-\x7f])/sprintf('\\[u%04X]', ord($1))/ge;
    print $target $line;
}
close($target) or die "$out: $!\n";
