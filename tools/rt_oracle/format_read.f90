! Oracle for formatted input: reads cases "kind count<TAB>format<TAB>records" from the cases file
! (arg 1; records separated by the two characters \n, the last one ended by '|' so that trailing
! blanks count), writes the records to a scratch file, reads
! them back through the format and prints "status<TAB>values" to the output file (arg 2).
! Values not stored keep their start values (-999999, -777.0, F, "########").
program format_read
  implicit none
  character(len=4000) :: line, fmt, recs
  character(len=400) :: cin, cout
  character(len=8) :: cv(20)
  integer :: ios, t1, t2, n, k, p, q, iv(20), rios
  real(4) :: r4(20)
  real(8) :: r8(20)
  logical :: lv(20)
  character(len=1) :: kind
  character(len=4000) :: outl
  call get_command_argument(1, cin)
  call get_command_argument(2, cout)
  open(9, file=trim(cin), status='old', action='read')
  open(10, file=trim(cout), status='replace', action='write')
  do
    read(9, '(a)', iostat=ios) line
    if (ios /= 0) exit
    t1 = index(line, achar(9))
    t2 = t1 + index(line(t1+1:), achar(9))
    kind = line(1:1)
    read(line(2:t1-1), *) n
    fmt = line(t1+1:t2-1)
    recs = line(t2+1:)
    q = index(recs, '|', back=.true.) - 1
    open(11, status='scratch', form='formatted', action='readwrite')
    p = 1
    do
      k = index(recs(p:q), '\n')
      if (k == 0) then
        write(11, '(a)') recs(p:q)
        exit
      end if
      write(11, '(a)') recs(p:p+k-2)
      p = p + k + 1
    end do
    rewind(11)
    iv = -999999; r4 = -777.0; r8 = -777.0d0; lv = .false.; cv = '########'
    select case (kind)
    case ('i')
      read(11, trim(fmt), iostat=rios) iv(1:n)
      write(outl, '(i0,20(1x,i0))') rios, iv(1:n)
    case ('r')
      read(11, trim(fmt), iostat=rios) r4(1:n)
      write(outl, '(i0,20(1x,i0))') rios, transfer(r4(1:n), iv(1:n))
    case ('d')
      read(11, trim(fmt), iostat=rios) r8(1:n)
      write(outl, '(i0,20(1x,i0))') rios, (transfer(r8(k), 0_8), k = 1, n)
    case ('l')
      read(11, trim(fmt), iostat=rios) lv(1:n)
      write(outl, '(i0,20(1x,l1))') rios, lv(1:n)
    case ('a')
      read(11, trim(fmt), iostat=rios) cv(1:n)
      write(outl, '(i0,20(:,1x,"[",a,"]"))') rios, cv(1:n)
    end select
    close(11)
    write(10, '(a)') trim(outl)
  end do
end program format_read
