#!/usr/bin/perl
# SPDX-License-Identifier: GPL-3.0-or-later
# tidy.pl IN OUT: finishes a page help2man made from --help. The help's exit statuses (a
# paragraph or a list) become the EXIT STATUS section, before ENVIRONMENT or FILES, as the man
# pages' conventions order them; its examples join the EXAMPLES
# section, and the examples keep their lines as the help shows them.
use strict;
use warnings;

my ($in, $out) = @ARGV;
open(my $source, '<', $in) or die "$in: $!\n";
my $page = do { local $/; <$source> };

my $status;
if ($page =~ s/^\.SS "Exit status:"\n(.*?)(?=^\.S[HS] )//ms) {
    $status = $1;
} elsif ($page =~ s/^(?:\.PP\n)?Exit status:? (.*?\n)(?=\.(?:SH|SS|PP|TP|IP|HP)\b)//ms) {
    $status = $1;
}
if (defined $status) {
    $page =~ s/^(?=\.SH (?:ENVIRONMENT|FILES)$)/.SH "EXIT STATUS"\n$status/m
        or die "$in: no ENVIRONMENT or FILES section\n";
}

if ($page =~ s/^\.SS "Examples?:"\n(.*?)(?=^\.S[HS] )//ms) {
    my $examples = $1;
    $page =~ s/^\.SH EXAMPLES\n/.SH EXAMPLES\n$examples/m
        or $page =~ s/^(?=\.SH "SEE ALSO"$)/.SH EXAMPLES\n$examples/m
        or die "$in: no EXAMPLES or SEE ALSO section\n";
}

$page =~ s{^(\.SH EXAMPLES\n)(.*?)(?=^\.SH )}{
    my ($head, $body) = ($1, $2);
    $body =~ s/^\.(?:IP|PP)\n//mg;
    $body =~ s/^\.HP\n(.*)$/    $1/mg;
    "$head.nf\n$body.fi\n";
}mse;

open(my $sink, '>', $out) or die "$out: $!\n";
print $sink $page;
close($sink) or die "$out: $!\n";
